// A front end for the window's shell: the dialogs answer from a queue and
// every call is recorded.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/window_shell.h"

namespace veyrant::testing {

// Answers the dialogs from a queue; nothing queued is Cancel.
class ScriptedHost : public UiHost {
public:
  std::string text;
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> offeredNames;
  std::vector<std::string> errors;
  int busyDepth = 0;
  bool busyDuringText = false;
  bool busyDuringError = false;
  int textsSet = 0;  // a text box is replaced in one piece or not at all
  int openAsked = 0;
  int closed = 0;
  int aboutShown = 0;

  std::string Text() override { return text; }
  void SetText(const std::string& t) override {
    text = t;
    ++textsSet;
    busyDuringText = busyDuringText || busyDepth > 0;
  }
  // What the user does while an opened file goes in, as a front end that
  // handles the window's messages meanwhile lets them; the load then stops
  // if a close was asked for, the text as it was.
  std::function<void()> whileLoading;
  const WindowShell* shell = nullptr;
  bool LoadText(const std::string& t) override {
    if (whileLoading) whileLoading();
    if (shell != nullptr && shell->CloseAsked()) return false;
    SetText(t);
    return true;
  }
  void SetBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
  std::optional<std::string> AskSavePath(const std::string& defaultName) override {
    offeredNames.push_back(defaultName);
    return Next();
  }
  std::optional<std::string> AskOpenPath() override {
    ++openAsked;
    return Next();
  }
  // Yes/No answers from a queue; nothing queued is No.
  std::deque<bool> yesNo;
  std::vector<std::string> questions;
  bool AskYesNo(const std::string& question) override {
    questions.push_back(question);
    if (yesNo.empty()) return false;
    const bool yes = yesNo.front();
    yesNo.pop_front();
    return yes;
  }
  void ShowError(const std::string& message) override {
    errors.push_back(message);
    busyDuringError = busyDuringError || busyDepth > 0;
  }
  // Save / Don't Save / Cancel answers from a queue; nothing queued is Cancel.
  std::deque<SaveChoice> saveChoices;
  std::vector<std::string> saveQuestions;
  SaveChoice AskSaveChanges(const std::string& question) override {
    saveQuestions.push_back(question);
    if (saveChoices.empty()) return SaveChoice::Cancel;
    const SaveChoice choice = saveChoices.front();
    saveChoices.pop_front();
    return choice;
  }
  std::vector<std::string> captions;
  void SetCaption(const std::string& caption) override { captions.push_back(caption); }
  // Each check mark the shell drew, in order.
  std::vector<std::pair<Command, bool>> checks;
  void SetChecked(Command command, bool checked) override { checks.emplace_back(command, checked); }
  void Close() override { ++closed; }
  void ShowAbout() override { ++aboutShown; }

private:
  std::optional<std::string> Next() {
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace veyrant::testing
