/*
 * A dialog sheet where the user writes a beta message and shares it as a report. The editor's
 * textChanged signal keeps the share button enabled only while the trimmed message has text. The
 * share menu's two actions copy report() to the clipboard or save it to a file. report() joins the
 * build and system details of the configuration, copied in at construction, with the current
 * message through reportText().
 */
#include "DazizivTelemetry/TelemetryFeedbackView.h"

#include "DazizivTelemetry/DocumentsFolder.h"
#include "DazizivTelemetry/TelemetryTextStyle.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace DazizivTelemetry {

namespace {

// Qt 6.4's text control reads the first of a paste's formats without asking
// whether there is one: a clipboard whose owner has quit offers none, and
// a paste would then end the program. A paste of nothing pastes nothing.
class MessageEditor : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return source && !source->formats().isEmpty() && QPlainTextEdit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source && !source->formats().isEmpty())
            QPlainTextEdit::insertFromMimeData(source);
    }
};

} // namespace

// The explanation's %1 is systemName(): if platform() gives "linux", the label reads "… e do Linux
// acompanham …".
TelemetryFeedbackView::TelemetryFeedbackView(TelemetryConfiguration configuration, QString appName, QWidget* parent)
    : QDialog(parent, Qt::Sheet)
    , m_configuration(std::move(configuration))
    , m_appName(std::move(appName))
{
    setWindowTitle(QStringLiteral("Feedback do beta"));
    setFixedWidth(440);

    auto* title = new QLabel(QStringLiteral("Feedback do beta"), this);
    applyTextStyle(*title, TelemetryTextStyle::Headline);
    auto* explanation = new QLabel(QStringLiteral("Conte o que funcionou ou o que precisa melhorar. A versão do "
                                                  "aplicativo e do %1 acompanham a mensagem; você escolhe como "
                                                  "compartilhar.")
                                       .arg(systemName(m_configuration)),
        this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    applyTextStyle(*explanation, TelemetryTextStyle::Caption);

    // The editor must exist before the textChanged connection below, whose handler reads it
    // through message().
    m_message = new MessageEditor(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setFixedHeight(140);
    m_message->setAccessibleName(QStringLiteral("Mensagem de feedback"));
    // Tab goes on to the sheet's keys, as in any field of a form; a message
    // has no use for tab characters.
    m_message->setTabChangesFocus(true);

    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Without this, Cancel would become the default button while it has focus, and Enter would
    // reject the sheet.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Stands in for the platform's share sheet: copy, or save as a text file.
    m_share = new QPushButton(
        QIcon(QStringLiteral(":/DazizivTelemetry/share.svg")), QStringLiteral("Compartilhar feedback"), this);
    m_share->setObjectName(QStringLiteral("share"));
    auto* shareMenu = new QMenu(m_share);
    shareMenu->addAction(QStringLiteral("Copiar"), this, &TelemetryFeedbackView::copyReport)
        ->setObjectName(QStringLiteral("copy"));
    shareMenu->addAction(QStringLiteral("Salvar como…"), this, &TelemetryFeedbackView::saveReport)
        ->setObjectName(QStringLiteral("saveAs"));
    m_share->setMenu(shareMenu);
    // The editor starts empty and textChanged fires only on an edit, so the first state is set
    // here.
    m_share->setEnabled(false);
    // Trimming keeps a message of only spaces or line breaks, such as "  \n", from enabling
    // sharing.
    connect(
        m_message, &QPlainTextEdit::textChanged, this, [this] { m_share->setEnabled(!message().trimmed().isEmpty()); });

    auto* actions = new QHBoxLayout;
    actions->addWidget(cancel);
    actions->addStretch();
    actions->addWidget(m_share);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addWidget(title);
    layout->addWidget(explanation);
    layout->addWidget(m_message);
    layout->addLayout(actions);
}

QString TelemetryFeedbackView::message() const
{
    return m_message->toPlainText();
}

// Rebuilt from the editor's current text on every call, so copy and save always share what is
// typed now.
QString TelemetryFeedbackView::report() const
{
    return reportText(m_configuration, m_appName, message());
}

QString TelemetryFeedbackView::systemName(const TelemetryConfiguration& configuration)
{
    // platform() is lower-cased in the example above, so only its first character is raised.
    QString name = configuration.platform();
    // The empty check keeps name[0] from indexing an empty string.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString TelemetryFeedbackView::reportText(
    const TelemetryConfiguration& configuration, const QString& appName, const QString& message)
{
    // For app "App", version "1.2" and build "45", the first lines read "Feedback do App" and
    // "Versão: 1.2 (45)". The message is not trimmed, and join adds no trailing line break.
    return QStringList {
        QStringLiteral("Feedback do ") + appName,
        QStringLiteral("Versão: %1 (%2)").arg(configuration.version, configuration.build),
        systemName(configuration) + QStringLiteral(": ") + configuration.systemRelease(),
        QStringLiteral("Arquitetura: ") + configuration.architecture(),
        QString(),
        message,
    }
        .join(QLatin1Char('\n'));
}

void TelemetryFeedbackView::copyReport()
{
    QGuiApplication::clipboard()->setText(report());
}

void TelemetryFeedbackView::saveReport()
{
    // In the user's documents, as the application's own panels start; a
    // bare name would start in whatever folder the program was run from.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar como…"),
        QDir(documentsFolder()).filePath(QStringLiteral("Feedback do beta.txt")), QStringLiteral("Texto (*.txt)"));
    // An empty path means the dialog was cancelled: nothing is written and no warning shows.
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and commit() moves it into place, so a failure at any
    // step leaves an existing file at the path as it was.
    QSaveFile file(path);
    // The steps run in order and stop at the first failure: write() returns -1 on error. Any
    // failing step falls through to the warning.
    if (file.open(QIODevice::WriteOnly) && file.write(report().toUtf8()) >= 0 && file.commit())
        return;
    QMessageBox::warning(this, QStringLiteral("Salvar como…"), QStringLiteral("Não foi possível salvar o feedback."));
}

} // namespace DazizivTelemetry
