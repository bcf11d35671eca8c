/*
 * Builds the PRODUÇÕES list section from the open session: a header, then a box holding the
 * mission line above the lazily made production rows. `sync` reads the session's productions,
 * mission and focus into `m_shown` and `m_focus`. It then resets the rows, whose filler reads
 * those two fields, so they must be set first. The mission line shows only while a mission runs,
 * and the section is present only while it has rows or a running mission. `MissionLine` is a
 * button that places its own spinner and paints its own text, so its width can be measured and
 * cut. A row's menu unloads the player before it removes the production.
 */
#include "Views/Window/ProductionsSection.h"

#include "Desktop/Formats.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Models/NotebookSession.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/Spinner.h"
#include "Views/Window/ListRules.h"
#include "Views/Window/Row.h"
#include "Views/Window/SectionHeader.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

const QString ProductionsSection::title = QStringLiteral("Produções");
const QString ProductionsSection::missionStarted = QStringLiteral("Missão iniciada.");
const QString ProductionsSection::missionHelp = QStringLiteral("Abrir o log da missão");
const QString ProductionsSection::deleteItem = QStringLiteral("Apagar produção");

namespace {

// Design units of the running mission's line.
constexpr qreal missionPaddingX = 10, missionPaddingY = 6;
constexpr qreal missionSpacing = 8;
constexpr qreal missionTextSize = 12;

} // namespace

// A mini spinner and the latest step, one line as wide as its content (cut
// off at its end only when the list is narrower), wholly clickable; no
// ground, never selected.
class ProductionsSection::MissionLine : public QAbstractButton {
public:
    // Not a keyboard stop (NoFocus); the spinner ignores the mouse, so a click anywhere on the
    // line reaches the button.
    MissionLine(SymbolIcons& icons, QWidget* parent)
        : QAbstractButton(parent)
        , m_spinner(new Spinner(icons, Spinner::Size::mini, this))
    {
        // Maximum width: the layout never stretches the line past its sizeHint, but may squeeze it
        // down to minimumSizeHint.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(missionHelp);
        setAccessibleDescription(missionHelp);
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setSummary(const QString& summary)
    {
        // `sync` runs on every session change, so an unchanged summary must not cause a relayout.
        if (summary == text())
            return;
        OutsideText::setButtonText(this, summary);
        setAccessibleName(summary);
        updateGeometry();
        update();
    }

    // The spinner is scaled first because textLeft and sizeHint read its new sizeHint.
    void setScale(qreal scale)
    {
        m_scale = scale;
        m_spinner->setScale(scale);
        setFont(Theme::text(missionTextSize * scale));
        updateGeometry();
        place();
    }

    QSize sizeHint() const override
    {
        const qreal s = m_scale;
        const QFontMetricsF metrics(font());
        // With a spinner 12 wide at scale 1, the text starts at 10+12+8=30, so a 100-wide summary
        // asks for 140.
        const qreal width = textLeft() + metrics.horizontalAdvance(text()) + missionPaddingX * s;
        const qreal height
            = 2 * missionPaddingY * s + std::max<qreal>(m_spinner->sizeHint().height(), metrics.height());
        return QSize(int(std::ceil(width)), int(std::ceil(height)));
    }
    // A zero minimum width lets a narrow row shrink the line below its text; shownText then
    // elides.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

    // The text as drawn: the whole summary while the line has its natural
    // width, cut at its end only where the row is narrower than that.
    QString shownText() const
    {
        if (width() >= sizeHint().width())
            return text();
        // Same example at width 90: room is 90-10-30=50 for the elided summary.
        const qreal room = std::max<qreal>(0, width() - missionPaddingX * m_scale - textLeft());
        return QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, room);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        place();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF metrics(font());
        painter.setFont(font());
        painter.setPen(Theme::inkDim);
        // Vertically centred, with the baseline rounded to a whole pixel so the glyphs stay sharp.
        const qreal baseline = std::round((height() - metrics.height()) / 2 + metrics.ascent());
        painter.drawText(QPointF(textLeft(), baseline), shownText());
    }

private:
    // Where the text starts: after the spinner where it is placed (on whole
    // pixels, so up to a pixel and a half past its design place) and the
    // spacing. The natural width is measured from here, so that the line
    // it asks for holds its whole text.
    qreal textLeft() const
    {
        // Rounded like place()'s x, so the text follows the spinner's actual pixel position.
        return qRound(missionPaddingX * m_scale) + m_spinner->sizeHint().width() + missionSpacing * m_scale;
    }

    void place()
    {
        const QSize spinner = m_spinner->sizeHint();
        m_spinner->setGeometry(
            qRound(missionPaddingX * m_scale), (height() - spinner.height()) / 2, spinner.width(), spinner.height());
    }

    Spinner* m_spinner;
    qreal m_scale = 1;
};

ProductionsSection::ProductionsSection(const ViewEnvironment& environment, OpenAction onOpen, QWidget* parent)
    : ListSection(environment, std::move(onOpen), parent)
    , m_header(new SectionHeader(title, nullptr, this))
    , m_rowsBox(new QWidget(this))
    , m_mission(new MissionLine(environment.icons, m_rowsBox))
    , m_list(makeRows(
          title, deleteItem, [icons = &environment.icons](QWidget* owner) { return new Row(*icons, owner); },
          [this](Row* row, qsizetype index) {
              // The index points into `m_shown`, which sync refreshes before it resets the rows.
              const Production& production = m_shown.at(index);
              const std::optional<FormatKind> format = FormatKind::fromProduction(production.format);
              // A row is selected only when the session's focus is this production; it gets a
              // symbol only when its format is recognised.
              row->setContent({ .title = production.title,
                  .detail = ListRules::productionDetail(production),
                  .selected = m_focus == NotebookFocus::production(production.id),
                  .symbol = format ? std::optional<QString>(format->symbol()) : std::nullopt });
          },
          m_rowsBox))
{
    column()->addWidget(m_header);
    column()->addWidget(m_rowsBox);
    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    // The mission line sits in the same box as the rows, so the row spacing also parts it from the
    // first row.
    rows->addWidget(m_mission);
    rows->addWidget(m_list);

    connect(m_mission, &QAbstractButton::clicked, this,
        [this] { this->environment().windows.open(MissionLogWindow::windowID); });

    applyScale();
    followSession();
}

ProductionsSection::~ProductionsSection() = default;

QAbstractButton* ProductionsSection::missionLine() const
{
    return m_mission;
}

QString ProductionsSection::missionLineText() const
{
    return m_mission->shownText();
}

QList<ListSection::Change> ProductionsSection::changes() const
{
    // The session signals on which this section syncs again: its productions, its mission and its
    // focus.
    return { &NotebookSession::productionsChanged, &NotebookSession::missionChanged, &NotebookSession::focusChanged };
}

void ProductionsSection::sync()
{
    const std::shared_ptr<NotebookSession> current = session();
    // With no session, the list is empty and no mission runs, so the section ends up absent.
    m_shown = current ? current->productions() : QList<Production>();
    const std::optional<MissionRun> mission = current ? current->mission() : std::nullopt;
    const bool running = mission && !mission->finished();
    m_focus = current ? current->focus() : NotebookFocus();

    auto* layout = static_cast<QVBoxLayout*>(m_rowsBox->layout());
    // Rows are remade for the new count; their content comes from the `m_shown` just set.
    m_list->reset(m_shown.size());
    m_list->setVisible(!m_shown.isEmpty());

    // The summary changes only while a mission runs; when it has finished, the old text stays on
    // the hidden line.
    if (running)
        m_mission->setSummary(mission->events.isEmpty() ? missionStarted : mission->events.constLast().summary);
    m_mission->setVisible(running);
    // The production rows fill the width: the line above them stands centred.
    layout->setAlignment(m_mission, m_shown.isEmpty() ? Qt::AlignLeft : Qt::AlignHCenter);
    // Hidden entirely, header included, when neither rows nor a running mission remain.
    setPresent(!m_shown.isEmpty() || running);
}

QList<Row*> ProductionsSection::rows() const
{
    return m_list->rows();
}

std::optional<NotebookFocus> ProductionsSection::focusOf(qsizetype index) const
{
    // Out-of-range indices yield no focus rather than failing in at().
    if (index < 0 || index >= m_shown.size())
        return std::nullopt;
    return NotebookFocus::production(m_shown.at(index).id);
}

std::optional<ListSection::RowAction> ProductionsSection::menuAction(qsizetype index) const
{
    if (index < 0 || index >= m_shown.size())
        return std::nullopt;
    // The row's production is copied, so the action still deletes it after `m_shown` has been
    // replaced.
    const Production production = m_shown.at(index);
    return [&model = environment().model, production](NotebookSession& owner) {
        // The player lets go of the production before the service is asked,
        // whatever it answers.
        model.player()->unload(production.id);
        owner.remove(production);
    };
}

void ProductionsSection::applyScale()
{
    const qreal s = scale();
    m_header->setScale(s);
    // The box spacing matches the list's own, so the mission line sits one row gap above the rows.
    m_rowsBox->layout()->setSpacing(pixels(rowSpacing));
    m_mission->setScale(s);
    m_list->setScale(s);
    m_list->setSpacing(pixels(rowSpacing));
}

} // namespace Zozodadi
