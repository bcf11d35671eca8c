#pragma once

#include <QLabel>

namespace Zozodadi {

// The small heading of a section: its text in capitals, verbatim, in the
// label face with letter-spacing 1.1, in the dimmed ink.
class SectionLabel : public QLabel {
    Q_OBJECT
public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);

    void setSectionText(const QString& text);
};

} // namespace Zozodadi
