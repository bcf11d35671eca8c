/*
 * The settings window's rules, written as functions of their arguments alone, plus its fixed
 * texts. Nothing is kept between calls, so the window can ask again at every redraw and always
 * gets the same answer for the same state.
 */
#include "Views/Settings/SettingsRules.h"

#include "Text/Graphemes.h"

namespace Zozodadi::SettingsRules {

QString explanation()
{
    return QStringLiteral("O app conversa com o serviço do Zozodadi, que guarda as chaves dos provedores e roda os "
                          "agentes. Aqui ficam só o endereço do serviço e o seu token de acesso, guardado no "
                          "chaveiro.");
}

QString connectTitle(bool saving)
{
    return saving ? QStringLiteral("Conectando…") : QStringLiteral("Salvar e conectar");
}

bool canConnect(const QString& url, const QString& token, bool hasToken, bool saving)
{
    // Example: an empty address gives false whatever the code. With an address, an empty field and
    // a stored code, it gives true, and the stored code is sent again.
    return !saving && !url.isEmpty() && (!token.isEmpty() || hasToken);
}

QString tokenPrompt(bool hasToken)
{
    return hasToken ? QStringLiteral("Código guardado. Digite para trocar.")
                    : QStringLiteral("Cole seu código, sem Bearer");
}

QString tokenForThisRunOnly()
{
    return QStringLiteral("Não há chaveiro disponível: o código vale só enquanto o Zozodadi estiver aberto e será "
                          "pedido de novo na próxima abertura.");
}

QString connectedText(const ConnectionState& connection)
{
    // Connected but without server info also gives an empty text.
    if (!connection.isConnected() || !connection.info())
        return {};
    return QStringLiteral("Conectado · v") + connection.info()->version;
}

std::optional<QString> connectionNews(const ConnectionState& before, const ConnectionState& now)
{
    // Texts are compared, not states: reconnecting at the same version tells nothing again, while
    // a new version while connected is told.
    if (now.isConnected() && connectedText(now) != connectedText(before))
        return connectedText(now);
    // A message is told only while not connected, and only when it differs from the one before. A
    // message where there was none counts as new.
    if (!now.isConnected() && now.message() && now.message() != before.message())
        return *now.message();
    return std::nullopt;
}

Foot foot(const ConnectionState& connection, bool hosted)
{
    // Hosted gives the note whether or not it is connected. The key section needs a connection to
    // a service that is not hosted. A service that is not hosted and not connected gives nothing.
    if (connection.isConnected() && !hosted)
        return Foot::keySection;
    return hosted ? Foot::hostedNote : Foot::nothing;
}

QString hostedNote()
{
    return QStringLiteral("As chaves e os modelos são administrados pelo responsável pelo serviço. Seus cadernos "
                          "ficam separados dos demais participantes.");
}

QString neverSent()
{
    return QStringLiteral("suas fontes, perguntas, roteiros, áudios, o endereço do serviço ou o seu código");
}

QString keyStatus(const std::optional<ProviderStatus>& status)
{
    // The text follows only the source: no status, no source, or any source besides the two named
    // all get the not-configured text.
    const std::optional<QString> source = status ? status->source : std::nullopt;
    if (source == QStringLiteral("app"))
        return QStringLiteral("Configurada pelo app.");
    if (source == QStringLiteral("ambiente"))
        return QStringLiteral("Configurada no ambiente do serviço. Uma chave salva aqui passa a valer no lugar dela.");
    return QStringLiteral("Não configurada: sem ela não há gravação de voz.");
}

bool keyConfigured(const std::optional<ProviderStatus>& status)
{
    return status && status->configured;
}

QString keyPrompt(const std::optional<ProviderStatus>& status)
{
    return keyConfigured(status) ? QStringLiteral("Cole uma chave nova para trocar") : QStringLiteral("Cole a chave");
}

QString saveKeyTitle(bool saving)
{
    return saving ? QStringLiteral("Conferindo…") : QStringLiteral("Salvar chave");
}

bool canSaveKey(const QString& key, bool saving)
{
    // Example: with keyLength 10, a key of nine characters keeps the button off and one of ten
    // turns it on, unless a save is running.
    return !saving && Graphemes::count(key) >= keyLength;
}

bool canRemoveKey(const std::optional<ProviderStatus>& status)
{
    // A missing status or source compares unequal, so removal is off.
    return status && status->source == QStringLiteral("app");
}

QString keyFootnote()
{
    return QStringLiteral("A chave vai direto ao serviço, que a confere na ElevenLabs e a guarda só lá. Depois "
                          "disso, ")
        + QStringLiteral("as vozes da sua conta aparecem em Vozes, com prévia.");
}

} // namespace Zozodadi::SettingsRules
