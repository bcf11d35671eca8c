/*
 * Both the paste check and the insert ask offersAnything() first, so only a source carrying at
 * least one format reaches QTextEdit's handling.
 */
#include "Views/Shared/TextEditor.h"

#include <QMimeData>

namespace Zozodadi {

TextEditor::TextEditor(QWidget* parent)
    : QTextEdit(parent)
{
}

bool TextEditor::offersAnything(const QMimeData* source)
{
    // A null source counts as offering nothing.
    return source && !source->formats().isEmpty();
}

bool TextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return offersAnything(source) && QTextEdit::canInsertFromMimeData(source);
}

void TextEditor::insertFromMimeData(const QMimeData* source)
{
    if (offersAnything(source))
        QTextEdit::insertFromMimeData(source);
}

} // namespace Zozodadi
