#pragma once

#include "Models/Contracts/AccountVoice.h"
#include "Services/ServiceCancellation.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAccessibleInterface;
class QLineEdit;
class QLabel;
class QNetworkAccessManager;
class QScrollArea;
class QVBoxLayout;

namespace Zozodadi {

class AccountVoiceRow;
class AppModel;
class SoundPlayer;
class Spinner;
class SymbolIcons;
class VoicePreview;

// The chooser of a voice persona's ElevenLabs voice: a search field and the
// voice id field, then the voices of the user's ElevenLabs account as the
// service lists them, each with its preview key, its name and summary, and a
// check mark on the chosen one. Clicking a row chooses its voice; typing in
// the id field chooses whatever id is typed. Its only output is the voice id
// (voiceIdEdited); the owner gives it back with setVoiceId().
//
// It loads the account's voices itself, once each time it is shown, through
// the client the model builds (nothing without one); a failure shows in the
// failure colour and stays while the picker lives. The rows follow the search
// by AccountVoiceSearch's rules. Previews (VoicePreview) come straight from
// the service's preview address, with no token, and only from an http or
// https address; leaving the screen pauses them. A load still under way when
// the picker goes is called off.
//
// From the keyboard the list is one stop, a list to a screen reader: the
// arrows move its current row, Space and Return choose it, and the current
// row's preview key is the stop after it.
class AccountVoicePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal idFieldWidth = 190;
    // The list takes the height its owner gives, at least two rows' worth.
    static constexpr qreal fewestListHeight = 82;
    // What a screen reader calls the voice id field and the list, and how
    // it describes the field.
    static const QString idFieldName;
    static const QString listName;
    static const QString idFieldHelp;

    AccountVoicePicker(AppModel& model, SymbolIcons& icons, QString voiceId, QWidget* parent = nullptr);
    ~AccountVoicePicker() override;

    const QString& voiceId() const { return m_voiceId; }
    // The owner's value; announced as no edit. The list's current row
    // follows it.
    void setVoiceId(const QString& voiceId);

    const QList<AccountVoice>& voices() const { return m_voices; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    // The voice whose preview was last started and not stopped here.
    const std::optional<QString>& playing() const { return m_playing; }
    // The player of the last preview started, if any; it gets its sound once
    // the preview has been fetched.
    SoundPlayer* preview() const;

    // The list of the voices' rows (one stop of the keyboard).
    QScrollArea* list() const;
    // The controls Tab reaches, as drawn: the search, the voice id, the
    // list, and the preview key of the list's current row (the others are
    // placed too, for when their row is current).
    QList<QWidget*> tabStops() const;

    // Starts `voice`'s preview, or stops it when it is the one playing; any
    // other preview is paused first.
    void play(const AccountVoice& voice);
    // Asks the service for the account's voices.
    QCoro::Task<void> load();

Q_SIGNALS:
    // The user chose a voice id, by a row or by typing.
    void voiceIdEdited(const QString& voiceId);
    void loadingChanged(bool loading);
    void playingChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class VoiceList;
    class ListArea;
    class ListAccessible;
    class RowAccessible;

    static QAccessibleInterface* accessibleFor(const QString& className, QObject* object);

    void setLoading(bool loading);
    void setPlaying(std::optional<QString> voiceID);
    void showRows();
    void showMarks();
    void choose(const QString& voiceID);
    // The current row, moved by the arrows and chosen by Space and Return;
    // showCurrent() marks it, and tells a screen reader while the list holds
    // the focus: as the list takes it (`focusArriving`), once Qt has told
    // the list's own.
    void moveCurrent(int step);
    void chooseCurrent();
    void showCurrent(bool focusArriving = false);
    // Makes the chosen voice's row the current one, when it is listed.
    void followChosen();

    AppModel& m_model;
    SymbolIcons& m_icons;
    QString m_voiceId;
    QList<AccountVoice> m_voices;
    QString m_query;
    bool m_loading = false;
    bool m_loadStarted = false;
    std::optional<QString> m_error;
    std::optional<QString> m_playing;
    QPointer<VoicePreview> m_preview;
    // The previews' own HTTP session: it carries nothing of the service's.
    QNetworkAccessManager* m_network;

    QLineEdit* m_search;
    QLineEdit* m_idField;
    QLabel* m_errorLabel;
    ListArea* m_list;
    QList<AccountVoiceRow*> m_rows;
    qsizetype m_current = -1;
    // Calls off the load when the picker goes.
    ServiceCancellation m_requests;
};

} // namespace Zozodadi
