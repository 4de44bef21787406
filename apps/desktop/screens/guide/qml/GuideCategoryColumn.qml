import QtQuick
import Nortavine

// The guide's the channel search field, the heading CATEGORIES and the category list (placeholder).
Item {
    property Item page: null
}
