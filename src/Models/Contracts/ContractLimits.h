#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <string_view>
#include <type_traits>

namespace Zozodadi {

struct Citation;
struct Conversation;
struct DeckSlide;
struct Locator;
struct Message;
struct Passage;
struct PassageView;
struct Production;
struct ProductionChapter;
struct ProductionDeck;
struct ProductionDetail;
struct ProductionTurn;
struct Source;

// How long a text read from the service may be. What a text costs grows with
// its length wherever it goes (laid out in a list row, a heading or a window
// title, written into a local copy and read again at every start), so a
// longer one is cut where it is read, once, and ends in "…" so that the cut
// shows. Lengths count UTF-16 code units, as QString does; a cut never splits
// a character.
namespace ContractCoding {

// Titles, names, ids, summaries, labels, errors: a few thousand characters,
// far beyond what any of them holds, and still laid out at once.
inline constexpr qsizetype maximumTextLength = 4 * 1024;

// The chat's answers, the passages of sources, the turns of a script and a
// slide deck's Markdown and notes: texts meant to be read at length. The
// chat opens an answer of 200 KB without a stall; this leaves room for more
// than twice that, but not for a book.
inline constexpr qsizetype maximumLongTextLength = 512 * 1024;

// The long texts are the members named here; every other text member, and
// every text inside a list or a map, has the short cap.
template <class Record> constexpr bool isLongText(std::string_view member)
{
    if constexpr (std::is_same_v<Record, Message> || std::is_same_v<Record, Passage>
        || std::is_same_v<Record, PassageView> || std::is_same_v<Record, ProductionTurn>)
        return member == "text";
    else if constexpr (std::is_same_v<Record, ProductionDeck>)
        return member == "markdown";
    else if constexpr (std::is_same_v<Record, DeckSlide>)
        return member == "notes";
    else
        return false;
}

template <class Record> constexpr qsizetype textLimit(std::string_view member)
{
    return isLongText<Record>(member) ? maximumLongTextLength : maximumTextLength;
}

// The range a number read from the service must lie in, by what it is. A
// count (of a source's passages, of a conversation's messages), a place in
// the service's numbering (a passage, a page, a citation) and a time in
// seconds (a turn's or a chapter's start and end, a duration, a place in a
// video) is never below 0, and none reaches what no source, conversation,
// production or video could hold. A number outside its member's range fails
// the reading as any other invalid value does; the other numbers (sequence
// numbers, versions) keep the range of their type.
struct NumberRange {
    double least;
    double most;
};

// More passages, messages or pages than any source or conversation holds.
inline constexpr qint64 maximumCount = 1'000'000'000;
// A week: longer than any production or video runs.
inline constexpr double maximumSeconds = 7 * 24 * 3600;

template <class Record> constexpr std::optional<NumberRange> numberRange(std::string_view member)
{
    constexpr NumberRange count { 0, double(maximumCount) };
    constexpr NumberRange seconds { 0, maximumSeconds };
    if constexpr (std::is_same_v<Record, Source>)
        return member == "passageCount" ? std::optional(count) : std::nullopt;
    else if constexpr (std::is_same_v<Record, Conversation>)
        return member == "messageCount" ? std::optional(count) : std::nullopt;
    else if constexpr (std::is_same_v<Record, Passage> || std::is_same_v<Record, PassageView>)
        return member == "ordinal" ? std::optional(count) : std::nullopt;
    else if constexpr (std::is_same_v<Record, Citation>)
        return member == "n" ? std::optional(count) : std::nullopt;
    else if constexpr (std::is_same_v<Record, Locator>)
        return member == "page" ? std::optional(count)
            : member == "startSeconds" ? std::optional(seconds) : std::nullopt;
    else if constexpr (std::is_same_v<Record, ProductionTurn> || std::is_same_v<Record, ProductionChapter>)
        return member == "start" || member == "end" ? std::optional(seconds) : std::nullopt;
    else if constexpr (std::is_same_v<Record, Production> || std::is_same_v<Record, ProductionDetail>)
        return member == "duration" ? std::optional(seconds) : std::nullopt;
    else
        return std::nullopt;
}

// The last code unit of a text that was cut.
inline constexpr char16_t ellipsis = u'\u2026';

// `text` cut to `limit` code units, the last of them "…", when it is longer;
// as it is otherwise. For outside texts that do not come through the reader.
QString cutText(QString text, qsizetype limit = maximumTextLength);

} // namespace ContractCoding

} // namespace Zozodadi
