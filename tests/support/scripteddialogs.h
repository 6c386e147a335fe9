#pragma once

#include "platform/controls/dialogs.h"

#include <QList>
#include <QQueue>
#include <functional>
#include <variant>

namespace quiltora::test {

/// Answers every dialog and box from a script and records each question, in order.
/// Installed for its lifetime.
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs() { installDialogs(this); }
    ~ScriptedDialogs() override { installDialogs(nullptr); }

    /// Next file dialog: a path, or cancel.
    void answerFile(std::optional<QString> path) { fileAnswers.enqueue(std::move(path)); }
    /// Next box: the index of the button chosen; boxes without a scripted answer take their default.
    void answerBox(int button) { boxAnswers.enqueue(button); }
    /// Runs while a box is up (for instance to look at the files at that moment).
    std::function<void(const BoxRequest &)> onBox;

    QList<FileDialogRequest> files;
    QList<BoxRequest> boxes;
    int beeps = 0;

    std::optional<QString> askFile(const FileDialogRequest &request) override
    {
        files << request;
        return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
    }
    int showBox(const BoxRequest &request) override
    {
        boxes << request;
        if (onBox)
            onBox(request);
        return boxAnswers.isEmpty() ? request.defaultButton : boxAnswers.dequeue();
    }

    void beep() override { ++beeps; }

    /// The texts of the boxes shown, in order.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const BoxRequest &b : boxes)
            texts << b.text;
        return texts;
    }

private:
    QQueue<std::optional<QString>> fileAnswers;
    QQueue<int> boxAnswers;
};

} // namespace quiltora::test
