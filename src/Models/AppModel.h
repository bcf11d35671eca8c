#pragma once

#include "Models/Audio/AudioPlayer.h"
#include "Models/ChangeThrottle.h"
#include "Models/ConnectionState.h"
#include "Models/Contracts/Contracts.h"
#include "Models/NotebookFiles.h"
#include "Models/NotebookSession.h"
#include "Models/ProbeRun.h"
#include "Services/LocalArchive.h"
#include "Services/ServiceCancellation.h"
#include "Services/ServiceClient.h"
#include "Services/TokenStore.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace DazizivTelemetry {
class Telemetry;
}

namespace Zozodadi {

class FilePanels;

// The application's one state: the connection to the service, the notebook
// list and the selection, the open notebook's session, the service's role
// models and voice personas, the ElevenLabs key status, the single audio
// player, the status texts for the user, the run of the service test and the
// service address, and the registry of notebook package files. It builds the service client on demand from the address
// and the stored token, keeps its local copies in the archive of that pair
// (an account folder under the base archive), and opens a new session
// whenever the selection changes.
//
// Views read the properties and call the operations; only the model writes
// the properties, but for the selection, which the notebook picker sets.
// Every property notifies only when a store changes its value, except
// `session`, which notifies on every store. Nothing throws: without a client
// every service operation is skipped, and failures end in a text
// (`connection`, `actionError`, `fileMessage`, the probe's error) or an
// empty result.
//
// Late answers. A connection check whose answers arrive after a newer check
// started, or after the address or the token changed, is dropped whole. An
// answer of a notebook, voice or provider operation that arrives after the
// model moved to another account folder changes nothing; the requests made
// for the old account are called off at the move. A session works with the
// address and token of the account it was opened in, and the move (or the
// model's end) calls off every session of the account left. A new service test, or the
// move, stops following the earlier test's job.
//
// Main thread only.
class AppModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Zozodadi::ConnectionState connection READ connection NOTIFY connectionChanged)
    Q_PROPERTY(QList<Notebook> notebooks READ notebooks NOTIFY notebooksChanged)
    Q_PROPERTY(std::optional<QString> selectedNotebookID READ selectedNotebookID WRITE setSelectedNotebookID NOTIFY
            selectedNotebookIDChanged)
    Q_PROPERTY(std::shared_ptr<Zozodadi::NotebookSession> session READ session NOTIFY sessionChanged)
    Q_PROPERTY(QList<RoleModel> roleModels READ roleModels NOTIFY roleModelsChanged)
    Q_PROPERTY(QList<Voice> voices READ voices NOTIFY voicesChanged)
    Q_PROPERTY(std::optional<ProviderStatus> elevenLabs READ elevenLabs NOTIFY elevenLabsChanged)
    Q_PROPERTY(AudioPlayer* player READ player NOTIFY playerChanged)
    Q_PROPERTY(std::optional<QString> fileMessage READ fileMessage NOTIFY fileMessageChanged)
    Q_PROPERTY(std::optional<Zozodadi::ProbeRun> probe READ probe NOTIFY probeChanged)
    Q_PROPERTY(std::optional<QString> actionError READ actionError NOTIFY actionErrorChanged)
    Q_PROPERTY(QString serviceURL READ serviceURL NOTIFY serviceURLChanged)

public:
    // The text a service test gets when its job's events stop before the
    // job completed or failed.
    static const QString probeEndedWithoutAnswer;
    // The events of a running service test are announced (probeChanged) at
    // most once in this interval, as a mission's are.
    static constexpr std::chrono::milliseconds probeAnnounceInterval { 100 };
    // Why a model with the service disabled (the sample data of the preview)
    // makes no check: `connection` is not configured with it.
    static const QString serviceDisabled;
    // The text of a code the token store refused to keep.
    static const QString tokenNotSaved;
    // The text of a saved address that is not an http or https address.
    static const QString addressWithoutScheme;
    // The file message when neither a file manager nor the desktop's
    // application for folders could show the notebook's package.
    static const QString revealFailed;

    // The service address used while none is stored.
    static QString defaultURL();
    // Why an address typed in the settings cannot be saved
    // (addressWithoutScheme); none for an address saveConnection takes,
    // the empty one included. White space around it does not count.
    static std::optional<QString> addressRefusal(const QString& url);

    // Reads the stored address (the default when none is stored; a stored
    // empty text stays empty) and the token, works in the account folder of
    // that pair under `archive` (in `archive` itself when the service is
    // disabled, as for the sample data of the review modes), makes the
    // player on its productions folder, lists the local copy of the notebooks
    // and opens the session of the first. Writes nothing and sends nothing
    // itself; the session may ask for its first production's detail.
    //
    // A token store that cannot answer at once (the keyring) is read in the
    // background: until it answers the model has no client and no notebooks,
    // and then moves to the account folder of the pair as a saved
    // connection would (tokenLoaded). A check started meanwhile waits.
    //
    // `settings` holds the address (null: the application's standard
    // settings); `tokens` the service token; `telemetry` records the
    // analytics events and must outlive the model and its sessions; `network`
    // is the HTTP session of every client the model builds, and `events` how
    // their job event streams connect (the service's defaults unless a test
    // shortens them).
    AppModel(LocalArchive archive, bool serviceEnabled, std::shared_ptr<QSettings> settings,
        std::shared_ptr<TokenStore> tokens, DazizivTelemetry::Telemetry& telemetry,
        std::shared_ptr<QNetworkAccessManager> network, JobEventStreamOptions events = {}, QObject* parent = nullptr);
    ~AppModel() override;

    const ConnectionState& connection() const { return m_connection; }
    const QList<Notebook>& notebooks() const { return m_notebooks; }
    const std::optional<QString>& selectedNotebookID() const { return m_selectedNotebookID; }
    // Another id opens that notebook's session, none removes the session;
    // the id already selected keeps it.
    void setSelectedNotebookID(std::optional<QString> id);
    const std::shared_ptr<NotebookSession>& session() const { return m_session; }
    const QList<RoleModel>& roleModels() const { return m_roleModels; }
    const QList<Voice>& voices() const { return m_voices; }
    const std::optional<ProviderStatus>& elevenLabs() const { return m_elevenLabs; }
    // Replaced, and the old one deleted later, when a saved connection leads
    // to another account folder.
    AudioPlayer* player() const { return m_player; }
    const std::optional<QString>& fileMessage() const { return m_fileMessage; }
    const std::optional<ProbeRun>& probe() const { return m_probe; }
    const std::optional<QString>& actionError() const { return m_actionError; }
    const QString& serviceURL() const { return m_serviceURL; }

    // The client of the stored address and token, built anew at every call;
    // none when the service is disabled, the address does not parse or its
    // scheme is not "http" or "https", or no token (or an empty one) is
    // stored. For the views that call the service themselves.
    std::optional<ServiceClient> serviceClient() const { return client(); }
    // Connected to a service that says it is hosted. Changes with
    // connectionChanged.
    bool isHosted() const;
    // The listed notebook of the selected id; none when nothing is selected
    // or the id is not listed. Changes with notebooksChanged and
    // selectedNotebookIDChanged; found once for each change, so that every
    // view that reads it on a list of any length reads it at once.
    const std::optional<Notebook>& selectedNotebook() const { return m_selected; }
    // The service is enabled and a token that is not empty is stored.
    bool hasToken() const;
    // The token store is still being read at start.
    bool awaitsToken() const { return m_tokenPending; }
    // The local audio file of a production, in the account folder's
    // productions folder; empty when the id cannot be a file name.
    QUrl audioURL(const QString& productionID) const;
    // The notebook package files and their remembered places, on the
    // model's settings. Not observed.
    NotebookFiles& files() { return m_files; }
    const NotebookFiles& files() const { return m_files; }
    // The remembered package of the selected notebook; none without a
    // selection, or when nothing is remembered or the package is gone. Read
    // it again on selectedNotebookIDChanged and fileMessageChanged (a save
    // or an open changes it).
    std::optional<QUrl> selectedNotebookURL() const;

    // ---- connection ------------------------------------------------------
    // Trims both texts. An address that is neither empty nor an http or
    // https address (addressRefusal()) is refused before anything: the
    // connection, the settings and the stored code stay as they were (the
    // settings window says why). Else stores the code; when the token store
    // refuses it, `connection` fails with tokenNotSaved and nothing else
    // happens. Else stores the address; when the settings file cannot be
    // written, `connection` fails saying so and where, and the old address
    // stays. Else moves to the account folder of the pair when it is
    // another one, and checks the connection. The code is
    // stored while the caller's event loop goes on; a save asked for while
    // another still waits for the store takes over, and the earlier one
    // ends without changing anything more (the code it gave may still be
    // stored, and a later save without a code then keeps it). Without a code
    // (none, not the empty text, which removes the stored one) the stored
    // code is left alone and the address saved with it; when the store
    // cannot be read the account folder stays the current one. With the
    // service disabled the model stays in its archive.
    QCoro::Task<void> saveConnection(QString url, std::optional<QString> token);
    // The connection check: the access check and the notebook list, then,
    // once connected, the role models, the voices, the ElevenLabs status and
    // the session's lists; a mission of the session that lost its connection
    // is then read again (NotebookSession::resumeLostMission), without the
    // check waiting for its end. Records "service_connected" or
    // "service_connection_failed". While the token store is still being
    // read the check reads "checking" and waits for it.
    QCoro::Task<void> refresh();

    // ---- notebooks, voices, provider -------------------------------------
    // Without a client none of these sends anything or changes anything.
    // All but deleteVoice clear `actionError` first; a failure sets it and
    // changes nothing else (a refused key removal keeps the status shown).

    // The new notebook goes first in the list and is selected. True when the
    // service created it.
    QCoro::Task<bool> createNotebook(QString title);
    QCoro::Task<void> deleteNotebook(Notebook notebook);
    // Of the selected notebook; nothing happens without a selection.
    QCoro::Task<void> setExternalProcessing(bool allowed);
    // Updates the voice `id` (the draft's provider is not sent) or, without
    // an id, creates a voice appended to the list. True when the service
    // accepted it.
    QCoro::Task<bool> saveVoice(std::optional<QString> id, VoiceCreate draft);
    QCoro::Task<void> deleteVoice(Voice voice);
    QCoro::Task<bool> setElevenLabsKey(QString key);
    QCoro::Task<void> clearElevenLabsKey();

    // ---- notebook package files ----------------------------------------
    // Their progress and failures end in `fileMessage`, the status line of
    // the notebook they are about (the selected one when a command is about
    // none): it holds the last command's text until the next one changes it,
    // and shows only while that notebook is selected. It goes when another
    // notebook is selected or that one is deleted; a text that comes for a
    // notebook not selected (a save that ends after the user moved on) waits
    // for it to be selected again. `panels` is asked at once, before the
    // command's first pause; it need not outlive it.

    // Saves the selected notebook as a package: without `asNew`, to its
    // remembered package when there is one; else where the save panel
    // says. Shows "Salvando o caderno…", then "Salvo em <folder>/<package>"
    // or the failure's text, and records "notebook_saved". The package's
    // icon carries the badge of the open session's first production's
    // format. Nothing happens, and nothing is said, without a client or a
    // selection, or when the panel is cancelled.
    QCoro::Task<void> saveNotebook(bool asNew, FilePanels& panels);
    // Imports the packages among `paths` (exactly the extension "zozodadi";
    // the others are passed over without a word), in order, and selects
    // each imported notebook, listing it first when it is new to the list.
    // Says "Caderno aberto: <title>" for a notebook the service created,
    // the same followed by " (já estava no serviço)" for one it knew, and
    // "Não foi possível abrir <file>: <error>"
    // for a file that failed, going on with the next. Without a client it
    // only says "Conecte-se ao serviço para abrir cadernos.", even for an
    // empty list.
    QCoro::Task<void> open(QStringList paths);
    // Asks for packages with an open panel (several at once, each taken
    // whole) and opens them; nothing happens when it is cancelled.
    QCoro::Task<void> openPanel(FilePanels& panels);
    // The package saves under way, those asked for and those after a new
    // production: until they end, a quit would cut them short (the package
    // would stay as it was before). Each end is told (saveEnded).
    int savesUnderWay() const { return m_savesUnderWay; }
    // Says "Exportado em <folder>/<file>" for the production `productionID`
    // of the selected notebook, just exported to `path`: shown while the
    // session shows that production, it goes when another one (or none) is
    // shown.
    void noteExported(const QString& path, const QString& productionID);
    // Shows the selected notebook's package in the file manager, or opens
    // the folder that holds it; says revealFailed in `fileMessage` when
    // neither can be done. Nothing without a remembered package.
    void revealNotebook();

    // ---- service test ----------------------------------------------------
    // Asks for a diagnostic job on the selected notebook and follows its
    // events into `probe`; returns when the run has ended. Nothing happens
    // without a client or a selection.
    QCoro::Task<void> runProbe();

Q_SIGNALS:
    void connectionChanged();
    void notebooksChanged();
    void selectedNotebookIDChanged();
    void sessionChanged();
    void roleModelsChanged();
    void voicesChanged();
    void elevenLabsChanged();
    void playerChanged();
    void fileMessageChanged();
    void probeChanged();
    void actionErrorChanged();
    void serviceURLChanged();
    // A package save began (savesUnderWay() grew).
    void saveBegan();
    // A package save ended, written or not; savesUnderWay() no longer counts
    // it, and `fileMessage` says how it went.
    void saveEnded(bool written);
    // The token store answered at start; awaitsToken() is now false.
    void tokenLoaded();
    // No code given to saveConnection waits for the token store any more.
    // The model's own, awaited within it; not private in Qt's sense, whose
    // tag a coroutine awaiting the signal would receive as a null reference.
    void tokenSavesEnded();

private:
    static const QString urlKey;

    std::optional<ServiceClient> client() const;
    // The client of a notebook, voice or provider operation: called off when
    // the model moves to another account folder.
    std::optional<ServiceClient> accountClient() const;

    void openSession();
    // The hook the session calls after a new production: it writes the
    // package of that session's notebook again (saveAfterProduction).
    ProductionCreatedHook productionCreatedHook(const std::shared_ptr<NotebookSession>& session);
    // Writes the package of the notebook `notebookID` again, in its
    // remembered place, with the badge of `session`'s productions, when it
    // is listed and its package still exists. Never asks where: a notebook
    // without a package stays off the disk. The notebook need not be the
    // selected one any more.
    void saveAfterProduction(const QString& notebookID, const std::shared_ptr<NotebookSession>& session);
    // The save itself, with its messages and analytics event.
    QCoro::Task<void> writePackage(
        Notebook notebook, QString location, ServiceClient client, std::optional<FormatKind> format);
    std::optional<Notebook> listedNotebook(const QString& id) const;
    // A list of notebooks longer than this costs the GUI thread more than a
    // moment to compare or to write: a few thousand take a few milliseconds,
    // a million take seconds.
    static constexpr qsizetype longList = 5000;
    // Finds the selected notebook in the list again (selectedNotebook()).
    void findSelected();
    // Takes in the service's notebook list: the selection stays while listed,
    // else moves to the first notebook; the list's local copy is written.
    void apply(QList<Notebook> notebooks);
    // Writes the list's local copy: at once while it is short, else on a
    // worker thread, in the order the lists came.
    void keepNotebooksCopy();
    // Whether the player is made anew for another account folder, or the
    // same one follows it there.
    enum class PlayerMove { replaced, kept };
    // Leaves the current account folder for `archive`'s.
    void moveTo(LocalArchive archive, PlayerMove player = PlayerMove::replaced);
    // Stops following the service test's job; its late answers are dropped.
    void stopProbe();

    // Awaits an operation's service step: its answer, or none when it failed
    // (`actionError` then holds the failure) or the model went away or moved
    // to another account folder meanwhile.
    template <class T> QCoro::Task<std::optional<T>> attempt(QCoro::Task<T> step);
    QCoro::Task<bool> succeeds(QCoro::Task<void> step);

    template <class T> void store(T& field, T value, void (AppModel::*changed)());
    QCoro::Task<void> loadToken();
    // Resumes once the start's token read has answered (at once when none is
    // under way).
    QCoro::Task<void> tokenArrival();
    void setConnection(ConnectionState connection);
    // Whether the list held changed.
    bool setNotebooks(QList<Notebook> notebooks);
    void setSession(std::shared_ptr<NotebookSession> session);
    void setRoleModels(QList<RoleModel> roleModels);
    void setVoices(QList<Voice> voices);
    void setElevenLabs(std::optional<ProviderStatus> status);
    // The file message of the notebook `notebookID` (none: of no notebook
    // selected), shown while it is the selected one; one about a production
    // of it only while its session shows that production.
    void setFileMessage(
        const std::optional<QString>& notebookID, QString message, std::optional<QString> productionID = std::nullopt);
    // The file message of the selected notebook.
    void setFileMessage(QString message);
    // Shows the selected notebook's file message.
    void showFileMessage();
    // The production the selected notebook's session shows, if any: the one
    // in focus, else the one whose detail it holds.
    std::optional<QString> shownProduction() const;
    // Another production (or none) is shown: a message about the one shown
    // until now goes with it.
    void shownProductionChanged();
    void setProbe(std::optional<ProbeRun> probe);
    void setActionError(std::optional<QString> error);
    // Also writes the address to the settings, equal or not.
    // Stores the address in the settings file and, once it is written
    // there, in the model; why not, when not (the settings then keep the
    // old one).
    std::optional<QString> storeServiceURL(QString url);

    const LocalArchive m_baseArchive;
    const bool m_serviceEnabled;
    const std::shared_ptr<QSettings> m_settings;
    const std::shared_ptr<TokenStore> m_tokens;
    DazizivTelemetry::Telemetry& m_telemetry;
    const std::shared_ptr<QNetworkAccessManager> m_network;
    const JobEventStreamOptions m_eventOptions;
    // True from a start whose token store could not answer at once until it
    // has answered.
    bool m_tokenPending = false;

    ConnectionState m_connection;
    QList<Notebook> m_notebooks;
    std::optional<QString> m_selectedNotebookID;
    std::optional<Notebook> m_selected;
    std::shared_ptr<NotebookSession> m_session;
    QList<RoleModel> m_roleModels;
    QList<Voice> m_voices;
    std::optional<ProviderStatus> m_elevenLabs;
    AudioPlayer* m_player = nullptr;
    // The file message shown: the selected notebook's.
    std::optional<QString> m_fileMessage;
    // Why the settings file could not be read at start: the stored address
    // is then unknown, and no check goes out until one is saved.
    std::optional<QString> m_settingsProblem;
    // A file message, and the production of its notebook it is about, if any.
    struct FileMessage {
        QString text;
        std::optional<QString> productionID;
    };
    // The file messages by the notebook they are about.
    std::map<std::optional<QString>, FileMessage> m_fileMessages;
    // The session's focus and production detail, followed for the messages
    // about a production.
    QList<QMetaObject::Connection> m_shownFollow;
    std::optional<ProbeRun> m_probe;
    ChangeThrottle m_probeAnnouncements { probeAnnounceInterval, [this] { Q_EMIT probeChanged(); } };
    std::optional<QString> m_actionError;
    QString m_serviceURL;
    // The account folder of address and token (the base archive while the
    // service is disabled).
    LocalArchive m_archive;
    NotebookFiles m_files;

    // Counts the checks started, so that a check can tell it is the latest.
    quint64 m_checks = 0;
    // Counts the saved connections asked for, the same way.
    quint64 m_saves = 0;
    // The codes of saved connections that the token store has not answered.
    int m_tokenSaves = 0;
    // Counts the moves to another account folder.
    quint64 m_accountMoves = 0;
    // Counts the service test runs started or stopped.
    quint64 m_probeRuns = 0;
    int m_savesUnderWay = 0;
    // Calls off the requests of the current account folder, and those of the
    // service test being followed.
    std::unique_ptr<ServiceCancellation> m_accountRequests;
    std::unique_ptr<ServiceCancellation> m_probeRequests;
    // Writes the long lists' local copies one at a time, in order; the
    // copies it has still to write.
    QThreadPool m_copyWriter;
    int m_copiesUnderWay = 0;
    // Whether the local copy holds the list as it is held here: read from
    // it, or written to it since the last change.
    bool m_notebooksKept = false;
};

} // namespace Zozodadi
