#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace Zozodadi {

class AppModel;
class SymbolIcons;
class TextBlock;

// Above the composer while the notebook may not send passages of its
// sources to outside providers: a lock, the sentence that names those
// providers (the model's role-model providers), the reassurance that nothing
// leaves without the permission, and "Permitir", which gives it (and says so
// to a screen reader, naming the providers). The banner
// itself does not decide when it shows: the composer does, by the notebook.
class PrivacyBanner : public QWidget {
    Q_OBJECT
public:
    static const QString reassurance;

    PrivacyBanner(AppModel& model, SymbolIcons& icons, QWidget* parent = nullptr);

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    AppModel& m_model;
    SymbolIcons& m_icons;
    qreal m_scale = 1;
    QHBoxLayout* m_row;
    QVBoxLayout* m_texts;
    // Where the lock is drawn; drawn rather than a widget of its own, it
    // forms no element a screen reader stops at.
    QSpacerItem* m_lockSlot;
    QSpacerItem* m_gap;
    TextBlock* m_line;
    TextBlock* m_note;
    QPushButton* m_allow;
};

} // namespace Zozodadi
