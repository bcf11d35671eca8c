#pragma once

#include <QWidget>

class QTextEdit;

namespace Zozodadi {

// A multi-line plain-text field in the recess look of ReporterTextFieldStyle
// (black at 4.5 % in a rounded rectangle of radius 3, the text 8 units in
// from every edge): as tall as its text, from `fewestLines` to `mostLines`
// lines, scrolling past that. The text is taken and given as plain text,
// never read as markup. The editor takes the focus, and is what a label
// names; the field shows the keyboard's focus as a text field does.
class GrowingTextField : public QWidget {
    Q_OBJECT
public:
    GrowingTextField(int fewestLines, int mostLines, QWidget* parent = nullptr);

    QString text() const;
    // Sets the text without announcing it as the user's edit.
    void setText(const QString& text);
    void setPlaceholderText(const QString& text);
    QTextEdit* editor() const { return m_editor; }

    // The lines the field shows now.
    int shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user changed the text.
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qreal scale() const;
    qreal lineHeight() const;
    void fit();

    QTextEdit* m_editor;
    int m_fewest, m_most;
    bool m_settingText = false;
    int m_height = 0;
};

} // namespace Zozodadi
