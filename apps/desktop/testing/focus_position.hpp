// Where the focus stands, as the scene tests read it from the root's FocusState singleton, and
// that singleton put back as a new window has it.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace nortavine::desktop::scene_support {

// The focus's zone and its place there: region (focus group), row and column.
struct FocusPosition {
    QString zone;
    int region, row, column;
    friend bool operator==(const FocusPosition&, const FocusPosition&) = default;
    friend std::ostream& operator<<(std::ostream& out, const FocusPosition& p) {
        return out << p.zone.toStdString() << " (" << p.region << ", " << p.row << ", " << p.column << ")";
    }
};

inline FocusPosition focus_position(const QObject& focus) {
    return {focus.property("zone").toString(), focus.property("focusGroup").toInt(), focus.property("focusRow").toInt(),
            focus.property("focusIndex").toInt()};
}

// The singleton outlives a scene: each scene starts from the state a new window has (keys not
// in use, the focus at the content's start, no highlight rectangle, the counters at 0).
inline void reset_focus(QObject& focus) {
    for (auto [name, value] : {std::pair<const char*, QVariant>{"zone", QStringLiteral("content")}, {"focusGroup", 0},
                               {"focusRow", 0}, {"focusIndex", 0}, {"navIndex", 0}, {"keyboardActive", false},
                               {"holdRect", false}, {"indexOffset", 0}, {"tick", 0}, {"focusX", 0.0}, {"focusY", 0.0},
                               {"focusWidth", 0.0}, {"focusHeight", 0.0}, {"focusSerial", 0}, {"shownX", 0.0},
                               {"shownY", 0.0}, {"shownWidth", 0.0}, {"shownHeight", 0.0}, {"shownSerial", 0}})
        if (!focus.setProperty(name, value)) throw std::logic_error(std::string("FocusState has no ") + name);
}

} // namespace nortavine::desktop::scene_support
