"""Writes every task's result per host to $FLEET_RECORD as JSON, for the
fleet test to check. ansible-core alone has no JSON output of its own.

  {"tasks": [{"name": TASK, "hosts": {HOST: RESULT}}]}
"""
import json
import os

from ansible.plugins.callback import CallbackBase


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = "notification"
    CALLBACK_NAME = "fleet_record"
    CALLBACK_NEEDS_ENABLED = True

    def __init__(self):
        super().__init__()
        self.tasks = []
        self.by_uuid = {}

    def _record(self, result, **extra):
        task = result._task
        entry = self.by_uuid.get(task._uuid)
        if entry is None:
            entry = {"name": task.get_name(), "hosts": {}}
            self.by_uuid[task._uuid] = entry
            self.tasks.append(entry)
        entry["hosts"][result._host.get_name()] = dict(result._result, **extra)

    def v2_runner_on_ok(self, result):
        self._record(result)

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._record(result, failed=True)

    def v2_runner_on_unreachable(self, result):
        self._record(result, unreachable=True)

    def v2_runner_on_skipped(self, result):
        self._record(result, skipped=True)

    def v2_playbook_on_stats(self, stats):
        with open(os.environ["FLEET_RECORD"], "w", encoding="utf-8") as out:
            json.dump({"tasks": self.tasks}, out, default=str)
