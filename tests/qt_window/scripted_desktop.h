// The dialogs, the message box and the mail handler, answered by the test.
#pragma once

#include <QApplication>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "qt_window/desktop.h"

namespace veyrant::qt::testing {

// Dialog answers come from a queue; nothing queued is Cancel.
class ScriptedDialogs : public DialogProvider {
public:
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> offeredNames;
  std::vector<std::string> warnings;
  bool busyDuringWarning = false;
  int asked = 0;

  std::optional<std::string> AskSavePath(QWidget*, const std::string& defaultName) override {
    offeredNames.push_back(defaultName);
    return Next();
  }
  std::optional<std::string> AskOpenPath(QWidget*) override { return Next(); }
  // Yes/No answers from a queue; nothing queued is No.
  std::deque<bool> yesNo;
  std::vector<std::string> questions;
  bool AskYesNo(QWidget*, const std::string& question) override {
    questions.push_back(question);
    if (yesNo.empty()) return false;
    const bool yes = yesNo.front();
    yesNo.pop_front();
    return yes;
  }
  // Save / Don't Save / Cancel from a queue; nothing queued is Cancel.
  std::deque<SaveChoice> saveChoices;
  std::vector<std::string> saveQuestions;
  SaveChoice AskSaveChanges(QWidget*, const std::string& question) override {
    saveQuestions.push_back(question);
    if (saveChoices.empty()) return SaveChoice::Cancel;
    const SaveChoice choice = saveChoices.front();
    saveChoices.pop_front();
    return choice;
  }
  void ShowWarning(QWidget*, const std::string& message) override {
    warnings.push_back(message);
    busyDuringWarning = busyDuringWarning || QApplication::overrideCursor() != nullptr;
  }

private:
  std::optional<std::string> Next() {
    ++asked;
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class ScriptedMail : public MailOpener {
public:
  std::vector<std::string> urls;
  bool taken = true;  // false: no mail program takes the link
  bool Open(const std::string& url) override {
    urls.push_back(url);
    return taken;
  }
};

}  // namespace veyrant::qt::testing
