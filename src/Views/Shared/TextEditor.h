#pragma once

#include <QTextEdit>

class QMimeData;

namespace Zozodadi {

// The editor of a multi-line field. Qt 6.4's text control reads the first
// of a paste's formats without asking whether there is one: a clipboard
// whose owner has quit (a program copied a text and was closed, and no
// clipboard manager kept it) offers none, and Ctrl+V, Shift+Insert or a
// middle click then ends the program, the draft with it. A paste of nothing
// pastes nothing here; every other paste and drop is Qt's own.
class TextEditor : public QTextEdit {
public:
    explicit TextEditor(QWidget* parent = nullptr);

    // Whether a paste or a drop of `source` has anything the text control
    // can read safely.
    static bool offersAnything(const QMimeData* source);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace Zozodadi
