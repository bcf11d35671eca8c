/*
 * Draws the notebook picker's plate and runs its menu. The plate shows the caption and the
 * selected notebook's title on one baseline, plus a pair of chevrons laid in device pixels. A
 * click opens a NotebookMenu holding the notebooks, then the commands that commands() lists for
 * the model's state. The title is read again whenever the model's notebooks or selection change,
 * and it also forms the accessible name. Deleting goes through a window-modal confirmation that
 * deletes by id, and only while that notebook is still listed.
 */
#include "Views/Window/NotebookPicker.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Pages/NewNotebookSheet.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterPressStyle.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace Zozodadi {

namespace {

QFont captionFont()
{
    // The caption size at medium weight, with a fixed extra space after each letter.
    QFont font = Theme::text(NotebookPicker::caption, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, NotebookPicker::captionTracking);
    return font;
}

} // namespace

const QString NotebookPicker::captionText = QStringLiteral("CADERNO ·");
const QString NotebookPicker::placeholder = QStringLiteral("Escolher caderno");
const QString NotebookPicker::confirmationMessage
    = QStringLiteral("As fontes, conversas e produções dele saem do serviço. Não dá para desfazer.");
const QString NotebookPicker::confirmAction = QStringLiteral("Apagar caderno");

QList<NotebookPicker::Entry> NotebookPicker::commands(
    bool notebookSelected, bool packageExists, bool connected, const std::optional<QString>& failure)
{
    using Kind = Entry::Kind;
    QList<Entry> menu;
    // The separator comes first, so it stands between the notebook rows that fitRows puts before
    // the first entry and the commands.
    menu.append({ Kind::separator, {} });
    if (failure)
        menu.append({ Kind::notice, *failure, false });
    menu.append({ Kind::create, QStringLiteral("Novo caderno…"), connected });
    menu.append({ Kind::open, QStringLiteral("Abrir caderno…"), connected });
    menu.append({ Kind::save, QStringLiteral("Salvar caderno…"), connected && notebookSelected });
    if (packageExists)
        menu.append({ Kind::reveal, QStringLiteral("Mostrar no gerenciador de arquivos") });
    if (notebookSelected)
        menu.append({ Kind::remove, QStringLiteral("Apagar caderno…"), connected });
    return menu;
}

QString NotebookPicker::confirmationTitle(const QString& title)
{
    return QStringLiteral("Apagar o caderno “") + title + QStringLiteral("”?");
}

NotebookPicker::NotebookPicker(const ViewEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent)
    , m_environment(environment)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    ReporterPressStyle::apply(this);
    AppModel& model = m_environment.model;
    // Read once before the connections are made, so the plate has a title and an accessible name
    // from the start.
    readTitle();
    connect(&model, &AppModel::notebooksChanged, this, &NotebookPicker::readTitle);
    connect(&model, &AppModel::selectedNotebookIDChanged, this, &NotebookPicker::readTitle);
    connect(this, &QAbstractButton::clicked, this, &NotebookPicker::openMenu);
}

QString NotebookPicker::spokenName(const QString& title)
{
    // A title is the service's: on one line, and no longer than a screen
    // reader should read out for a control.
    return QStringLiteral("Caderno · ") + OutsideText::spokenLine(title, spokenTitleLimit);
}

QString NotebookPicker::titleText() const
{
    return m_title;
}

void NotebookPicker::readTitle()
{
    const std::optional<Notebook> selected = m_environment.model.selectedNotebook();
    m_title = selected ? selected->title : placeholder;
    setAccessibleName(spokenName(m_title));
    update();
}

void NotebookPicker::paintEvent(QPaintEvent*)
{
    const qreal s = designScale(this);
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Everything up to the chevrons is drawn in design units: the row is the widget's size divided
    // by s, less the insets.
    painter.scale(s, s);
    const QRectF row = QRectF(QPointF(0, 0), QSizeF(size()) / s).adjusted(insetX, insetY, -insetX, -insetY);

    const QFont captionFace = captionFont();
    const QFont titleFace = Theme::text(titleSize, QFont::Medium);
    const QFontMetricsF titleMetrics(titleFace);
    const qreal chevron = FormatSymbol::side(chevronSize);
    // The tracking follows every letter, the last one too.
    const qreal captionWidth = QFontMetricsF(captionFace).horizontalAdvance(captionText);
    const qreal titleLeft = row.left() + captionWidth + spacing;
    // The title gets what lies between the caption and the chevron, with spacing on each side,
    // floored at 0.
    const qreal titleWidth = std::max<qreal>(0, row.right() - chevron - spacing - titleLeft);

    // Caption and title stand on one baseline, the title's when centred on
    // the row, put on a device pixel so both sit equally sharp.
    const qreal centred = row.top() + (row.height() - titleMetrics.height()) / 2 + titleMetrics.ascent();
    // For example, at s 1.5 and ratio 2, a centred baseline of 10.3 units is 30.9 device pixels;
    // that rounds to 31, which is 31/3 ≈ 10.33 units.
    const qreal baseline = std::round(centred * s * ratio) / (s * ratio);
    painter.setPen(Theme::ink);
    painter.setFont(captionFace);
    painter.drawText(QPointF(row.left(), baseline), captionText);
    painter.setFont(titleFace);
    painter.drawText(QPointF(titleLeft, baseline), titleMetrics.elidedText(titleText(), Qt::ElideRight, titleWidth));

    // The transform is dropped so the chevrons can be set in device pixels; their square is taken
    // back to logical pixels by multiplying by s.
    painter.resetTransform();
    const QRectF square((row.right() - chevron) * s, (row.center().y() - chevron / 2) * s, chevron * s, chevron * s);
    paintChevrons(painter, square, ratio, s);
}

void NotebookPicker::paintChevrons(QPainter& painter, const QRectF& square, qreal ratio, qreal scale)
{
    // Laid down in whole device pixels: each arm is a staircase of square
    // dots stepping one pixel across and one down, so the strokes stay crisp
    // at every density instead of smearing into a grey diamond.
    const auto device = [ratio](qreal logical) { return logical * ratio; };
    // Stroke, rise and gap are whole device pixels with floors of 1, 2 and 3. A 20-pixel square
    // gives a rise of 6 (20 × 0.3) and a gap of 6 (5.6 rounded).
    const int stroke = std::max(1, int(std::lround(chevronStroke * scale * ratio)));
    const int rise = std::max(2, int(std::lround(device(square.width()) * 0.3)));
    const int gap = std::max(3, int(std::lround(device(square.height()) * 0.28)));
    // Shifted left by half a stroke, so that the dots of both arms centre on the square's middle.
    const int centreX = int(std::floor(device(square.center().x()))) - stroke / 2;
    const int middle = int(std::floor(device(square.center().y())));
    // The upper tip lies a rise plus a stroke above the gap's upper half, and the lower tip a rise
    // below its lower half; an odd gap of 5 splits 3 above and 2 below.
    const int upTip = middle - (gap + 1) / 2 - rise - stroke;
    const int downTip = middle + gap / 2 + rise;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(1 / ratio, 1 / ratio);
    // Each step lays one dot left and one right of centre for each chevron, moving away from its
    // tip; at step 0 both dots fall on the tip.
    for (int step = 0; step <= rise; ++step) {
        for (const int x : { centreX - step, centreX + step }) {
            painter.fillRect(QRect(x, upTip + step, stroke, stroke), Theme::inkDim);
            painter.fillRect(QRect(x, downTip - step, stroke, stroke), Theme::inkDim);
        }
    }
    painter.restore();
}

void NotebookPicker::openMenu()
{
    // A menu still open from an earlier click is closed first, so only one stands at a time.
    if (m_menu)
        m_menu->close();
    const AppModel& model = m_environment.model;
    auto* menu = new NotebookMenu(model.notebooks(), model.selectedNotebookID(),
        m_environment.icons.icon(QStringLiteral("checkmark"), 16, Theme::ink, devicePixelRatioF()), this);
    makePassing(menu);
    const ConnectionState& connection = model.connection();
    const QList<Entry> shown = commands(model.selectedNotebook().has_value(), model.selectedNotebookURL().has_value(),
        connection.isConnected(),
        connection.kind() == ConnectionState::Kind::failed ? connection.message() : std::nullopt);
    for (const Entry& entry : shown) {
        if (entry.kind == Entry::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        if (entry.kind == Entry::Kind::notice) {
            // On one line as wide as a menu may be; read whole in its
            // tooltip and by a screen reader.
            QAction* notice = menu->addAction(OutsideText::menuEntry(entry.text, menu->font()));
            notice->setEnabled(false);
            notice->setToolTip(OutsideText::toolTip(entry.text));
            menu->setToolTipsVisible(true);
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        connect(action, &QAction::triggered, this, [this, entry] { choose(entry); });
    }
    connect(menu, &NotebookMenu::notebookChosen, this,
        [this](const QString& id) { m_environment.model.setSelectedNotebookID(id); });
    m_menu = menu;
    // At least as wide as the plate it drops from, and never taller than
    // the screen it opens on.
    menu->setMinimumWidth(width());
    // fitRows runs after every command is added, so its measurements include them; the screen's
    // available height limits how many rows it makes.
    menu->fitRows(screen()->availableGeometry().height());
    menu->popup(mapToGlobal(rect().bottomLeft()));
}

void NotebookPicker::choose(const Entry& entry)
{
    AppModel& model = m_environment.model;
    switch (entry.kind) {
    case Entry::Kind::separator:
    case Entry::Kind::notice:
        break;
    case Entry::Kind::create: {
        auto* sheet = new NewNotebookSheet(m_environment, window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_sheet = sheet;
        sheet->open();
        break;
    }
    case Entry::Kind::open:
        model.openPanel(m_environment.panels);
        break;
    case Entry::Kind::save:
        // The first argument is true only while the selected notebook has no file URL.
        model.saveNotebook(!model.selectedNotebookURL().has_value(), m_environment.panels);
        break;
    case Entry::Kind::reveal:
        model.revealNotebook();
        break;
    case Entry::Kind::remove:
        confirmDelete();
        break;
    }
}

void NotebookPicker::confirmDelete()
{
    const std::optional<Notebook> named = m_environment.model.selectedNotebook();
    // Nothing happens without a selected notebook, or while a confirmation is already up.
    if (!named || m_confirmation)
        return;
    auto* dialog = new QMessageBox(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(OutsideText::windowTitle(confirmationTitle(named->title)));
    OutsideText::setAlertTexts(dialog, confirmationTitle(named->title), confirmationMessage);
    setAlertLook(dialog, m_environment.icons);
    QPushButton* remove = dialog->addButton(confirmAction, QMessageBox::DestructiveRole);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    for (QPushButton* key : { remove, cancel })
        ReporterButtonStyle::apply(key);
    // Cancel is both the default and the escape button, so Return or Escape alone never deletes.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    // The notebook named when the dialog opened is the one deleted, and only
    // while it is still listed: a list that changed meanwhile (another
    // device deleted it, a refresh replaced it) must not turn the answer
    // into the deletion of whatever is selected now.
    connect(remove, &QPushButton::clicked, this, [this, id = named->id] {
        AppModel& model = m_environment.model;
        for (const Notebook& listed : model.notebooks()) {
            if (listed.id == id) {
                // The model gets the copy from the current list, not the one captured when the
                // dialog opened.
                model.deleteNotebook(listed);
                return;
            }
        }
    });
    m_confirmation = dialog;
    dialog->open();
}

} // namespace Zozodadi
