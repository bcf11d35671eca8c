#pragma once

#include "Models/Contracts/Source.h"

#include <QWidget>

namespace Zozodadi {

class TextBlock;

// One passage of a source's detail: its ordinal against the trailing edge
// of a narrow column (consecutive numbers line up on their last digit),
// then where it lies ("trecho" when the locator names nothing), the marker
// of a synthesis the service made without an original, and the text, which
// the reader can select and which wraps at 680 units at most.
class PassageRow : public QWidget {
    Q_OBJECT
public:
    PassageRow(const Passage& passage, qreal scale, QWidget* parent = nullptr);

    const Passage& passage() const { return m_passage; }
    TextBlock* textView() const { return m_text; }

private:
    Passage m_passage;
    TextBlock* m_text;
};

} // namespace Zozodadi
