#include "Text/LayoutSafe.h"

#include <QList>
#include <algorithm>
#include <array>
#include <vector>

namespace Zozodadi::LayoutSafe {

namespace {

constexpr char16_t popEmbedding = 0x202C;
constexpr char16_t popIsolate = 0x2069;
constexpr char16_t graphemeJoiner = 0x034F;

enum class Control { none, embedding, isolate, endEmbedding, endIsolate };

Control controlOf(char32_t c)
{
    switch (c) {
    case 0x202A: // left-to-right embedding
    case 0x202B: // right-to-left embedding
    case 0x202D: // left-to-right override
    case 0x202E: // right-to-left override
        return Control::embedding;
    case 0x2066: // left-to-right isolate
    case 0x2067: // right-to-left isolate
    case 0x2068: // first strong isolate
        return Control::isolate;
    case popEmbedding:
        return Control::endEmbedding;
    case popIsolate:
        return Control::endIsolate;
    default:
        return Control::none;
    }
}

// What a character is in its compatibility decomposition: how many
// non-starters lead it and end it, how many characters it holds, and
// whether one is a starter.
struct Decomposed {
    int leading = 0;
    int trailing = 0;
    int length = 1;
    bool starter = true;
};

Decomposed decompose(char32_t c)
{
    if (QChar::decompositionTag(c) == QChar::NoDecomposition) {
        if (QChar::combiningClass(c) == 0)
            return {};
        return { 1, 1, 1, false };
    }
    // Hangul syllables decompose into jamo, all starters.
    if (c >= 0xAC00 && c <= 0xD7A3)
        return {};
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    Decomposed made { 0, 0, 0, false };
    for (const char32_t part : decomposed.toUcs4()) {
        ++made.length;
        if (QChar::combiningClass(part) == 0) {
            made.starter = true;
            made.trailing = 0;
        } else {
            ++made.trailing;
            if (!made.starter)
                ++made.leading;
        }
    }
    return made;
}

// The last few characters decomposed: a text repeats its few accented
// letters throughout.
class Decompositions {
public:
    Decomposed of(char32_t c)
    {
        Slot& slot = m_slots[c % m_slots.size()];
        if (slot.character != c) {
            slot.character = c;
            slot.decomposed = decompose(c);
        }
        return slot.decomposed;
    }

private:
    struct Slot {
        char32_t character = 0;
        Decomposed decomposed;
    };
    std::array<Slot, 64> m_slots {};
};

} // namespace

QString text(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    Decompositions decompositions;
    // The embeddings and isolates open, and those opened past the deepest
    // level (dropped, as are the closers that match them).
    std::vector<Control> open;
    int overflowIsolates = 0;
    int overflowEmbeddings = 0;
    // Non-starters since the last starter written.
    int run = 0;

    const auto endParagraph = [&] {
        for (auto control = open.crbegin(); control != open.crend(); ++control)
            safe += QChar(*control == Control::isolate ? popIsolate : popEmbedding);
        open.clear();
        overflowIsolates = overflowEmbeddings = 0;
    };

    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text.at(i + 1).unicode());
            units = 2;
        }
        const QStringView character = QStringView(text).mid(i, units);
        i += units;

        // Control characters and plain ASCII: starters, none decomposed.
        if (c < 0xA0) {
            if (QChar::direction(c) == QChar::DirB)
                endParagraph();
            safe += character;
            run = 0;
            continue;
        }
        if (QChar::direction(c) == QChar::DirB) {
            endParagraph();
            safe += character;
            run = 0;
            continue;
        }

        // A control dropped leaves the marks on either side of it one run.
        bool kept = true;
        switch (const Control control = controlOf(c)) {
        case Control::embedding:
        case Control::isolate:
            if (overflowIsolates > 0 || overflowEmbeddings > 0 || open.size() >= size_t(openControls)) {
                if (control == Control::isolate)
                    ++overflowIsolates;
                else if (overflowIsolates == 0)
                    ++overflowEmbeddings;
                kept = false;
            } else {
                open.push_back(control);
            }
            break;
        case Control::endEmbedding:
            if (overflowIsolates > 0) {
                kept = false;
            } else if (overflowEmbeddings > 0) {
                --overflowEmbeddings;
                kept = false;
            } else if (!open.empty() && open.back() == Control::embedding) {
                open.pop_back();
            } else {
                kept = false;
            }
            break;
        case Control::endIsolate:
            if (overflowIsolates > 0) {
                --overflowIsolates;
                kept = false;
            } else if (std::find(open.cbegin(), open.cend(), Control::isolate) == open.cend()) {
                kept = false;
            } else {
                // An isolate's end closes the embeddings opened inside it.
                overflowEmbeddings = 0;
                while (open.back() != Control::isolate)
                    open.pop_back();
                open.pop_back();
            }
            break;
        case Control::none:
            break;
        }
        if (!kept)
            continue;

        const Decomposed decomposed = decompositions.of(c);
        if (run + decomposed.leading > nonStarters) {
            if (!decomposed.starter)
                continue;
            safe += QChar(graphemeJoiner);
            run = 0;
        }
        safe += character;
        run = decomposed.starter ? decomposed.trailing : run + decomposed.length;
    }
    endParagraph();
    return safe == text ? text : safe;
}

} // namespace Zozodadi::LayoutSafe
