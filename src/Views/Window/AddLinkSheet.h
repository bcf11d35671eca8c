#pragma once

#include <QCoroTask>
#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Zozodadi {

class NotebookSession;

// The sheet that adds a web page or a YouTube video to the open notebook by
// its address: the title "Adicionar link", a line on what may be added, the
// address field, the session's action error in the failure colour while
// there is one, and the keys "Cancelar" (Escape) and "Adicionar" (Return).
//
// An address may be sent once, without the spaces and tabs at its ends, it
// begins with "http://" or "https://" in those letters; until then
// "Adicionar" is off and Return does nothing. One press sends one add: from
// the press until the service has answered, "Adicionar" is off and further
// presses do nothing, while the field stays editable and "Cancelar" works.
// The sheet closes itself only when the source was added; after a failure
// it stays as typed, with the error under the field. Closing it never stops
// an add under way. It belongs to the session it was opened for, which it
// keeps while open: the link goes to that notebook, and the error shown is
// that session's, whatever the model selects meanwhile.
//
// A window-modal dialog over the window of its parent, 440 units wide and
// as tall as its content, on the window paper; its sizes follow the scale.
class AddLinkSheet : public QDialog {
    Q_OBJECT
public:
    static const QString title;
    static const QString explanation;
    static const QString placeholder;
    // What a screen reader calls the address field; the line on what may be
    // added is its description.
    static const QString fieldName;
    static const QString cancelLabel;
    static const QString addLabel;
    static constexpr qreal sheetWidth = 440;
    static constexpr qreal padding = 24;
    static constexpr qreal spacing = 14;

    explicit AddLinkSheet(std::shared_ptr<NotebookSession> session, QWidget* parent = nullptr);
    ~AddLinkSheet() override;

    bool isValid() const;
    bool isAdding() const { return m_adding; }
    // Sends the typed address, unless it is not valid or an add runs.
    void add();

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLabel() const { return m_error; }
    const std::shared_ptr<NotebookSession>& session() const { return m_session; }

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

private:
    QCoro::Task<void> send(QString link);
    void syncError();
    void setAdding(bool adding);
    void syncButton();
    void applyScale();
    void fitHeight();

    const std::shared_ptr<NotebookSession> m_session;
    QVBoxLayout* m_layout;
    QLabel* m_title;
    QLabel* m_explanation;
    QLineEdit* m_field;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_add;
    bool m_adding = false;
    qreal m_scale = 1;
};

} // namespace Zozodadi
