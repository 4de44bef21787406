// Where the focus stands, as the scene tests read it from the root's FocusState singleton, and
// that singleton put back as a new window has it.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <ostream>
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

// The singleton outlives a scene: each scene starts from the state a new window has.
inline void reset_focus(QObject& focus) {
    for (auto [name, value] : {std::pair<const char*, QVariant>{"zone", QStringLiteral("content")}, {"focusGroup", 0},
                               {"focusRow", 0}, {"focusIndex", 0}, {"navIndex", 0}, {"keyboardActive", false},
                               {"holdRect", false}})
        focus.setProperty(name, value);
}

} // namespace nortavine::desktop::scene_support
