// The UI globals: C++ singletons the controller writes and the screens read (import Nortavine).
// Each has one instance per process, made before any screen exists; everything runs on the UI thread.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

// A counter grows by one and stays at the largest int once it gets there.
constexpr int next_count(int value) noexcept { return value == 2147483647 ? value : value + 1; }

// Colour arithmetic on the HSV value: brightening by f multiplies it by 1 + f, darkening by f
// divides it by 1 + f; hue, saturation and alpha stay, channels are rounded and clamped on their own
// (core/brushes.hpp).
QColor brightened(const QColor& color, double factor);
QColor darkened(const QColor& color, double factor);

namespace detail {
template <typename T>
bool assign(T& slot, const T& value) {
    if (slot == value) return false;
    slot = value;
    return true;
}
} // namespace detail
using detail::assign;

// The look of the whole UI. The controller writes the eight skin colours (opaque) and the card
// scale; everything else is a design constant. The defaults are the built-in default skin.
class Theme final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent WRITE set_accent NOTIFY coloursChanged)
    Q_PROPERTY(QVariantList accentGradient READ accent_gradient NOTIFY coloursChanged)
    Q_PROPERTY(QColor accentText READ accent_text WRITE set_accent_text NOTIFY coloursChanged)
    Q_PROPERTY(QColor bg READ bg WRITE set_bg NOTIFY coloursChanged)
    Q_PROPERTY(QColor border READ border WRITE set_border NOTIFY coloursChanged)
    Q_PROPERTY(double cardScale READ card_scale WRITE set_card_scale NOTIFY cardScaleChanged)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(int durationFast READ duration_fast CONSTANT)
    Q_PROPERTY(double length15 READ length15 CONSTANT)
    Q_PROPERTY(double length56 READ length56 CONSTANT)
    Q_PROPERTY(double length20 READ length20 CONSTANT)
    Q_PROPERTY(double length14 READ length14 CONSTANT)
    Q_PROPERTY(double length12_5 READ length12_5 CONSTANT)
    Q_PROPERTY(double length34 READ length34 CONSTANT)
    Q_PROPERTY(double length11 READ length11 CONSTANT)
    Q_PROPERTY(QColor tint8 READ tint8 CONSTANT)
    Q_PROPERTY(QColor tint14 READ tint14 CONSTANT)
    Q_PROPERTY(QColor tint8b READ tint8b CONSTANT)
    Q_PROPERTY(int durationSlow READ duration_slow CONSTANT)
    Q_PROPERTY(double pagePadding READ page_padding CONSTANT)
    Q_PROPERTY(double posterHeight READ poster_height NOTIFY cardScaleChanged)
    Q_PROPERTY(double posterWidth READ poster_width NOTIFY cardScaleChanged)
    Q_PROPERTY(double length12 READ length12 CONSTANT)
    Q_PROPERTY(double length18 READ length18 CONSTANT)
    Q_PROPERTY(double radiusPill READ radius_pill CONSTANT)
    Q_PROPERTY(double length8 READ length8 CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(double sidebarWidth READ sidebar_width CONSTANT)
    Q_PROPERTY(double length24 READ length24 CONSTANT)
    Q_PROPERTY(double length16 READ length16 CONSTANT)
    Q_PROPERTY(double length8b READ length8b CONSTANT)
    Q_PROPERTY(double length40 READ length40 CONSTANT)
    Q_PROPERTY(double length4 READ length4 CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor surface READ surface WRITE set_surface NOTIFY coloursChanged)
    Q_PROPERTY(QColor surfaceRaised READ surface_raised WRITE set_surface_raised NOTIFY coloursChanged)
    Q_PROPERTY(QColor text READ text WRITE set_text NOTIFY coloursChanged)
    Q_PROPERTY(QColor textMuted READ text_muted WRITE set_text_muted NOTIFY coloursChanged)
    Q_PROPERTY(double topBarHeight READ top_bar_height CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(double wideHeight READ wide_height NOTIFY cardScaleChanged)
    Q_PROPERTY(double wideWidth READ wide_width NOTIFY cardScaleChanged)

public:
    static Theme* instance();
    static Theme* create(QQmlEngine*, QJSEngine*);

    QColor accent() const { return accent_; }
    void set_accent(const QColor& value);
    // The two stops of the 135 degree accent gradient: accent brightened by 0.15, darkened by 0.25.
    QVariantList accent_gradient() const;
    QColor accent_text() const { return accent_text_; }
    void set_accent_text(const QColor& value) { if (assign(accent_text_, value)) colour_written(); }
    QColor bg() const { return bg_; }
    void set_bg(const QColor& value) { if (assign(bg_, value)) colour_written(); }
    QColor border() const { return border_; }
    void set_border(const QColor& value) { if (assign(border_, value)) colour_written(); }
    double card_scale() const { return card_scale_; }
    void set_card_scale(double value);
    double poster_width() const { return 123.0 * card_scale_; }
    double poster_height() const { return 184.5 * card_scale_; }
    double wide_width() const { return 225.0 * card_scale_; }
    double wide_height() const { return 126.75 * card_scale_; }
    QColor danger() const { return QColor::fromRgba(0xFFF2706Bu); }
    int duration_fast() const { return 120; }
    double length15() const { return 15.0; }
    double length56() const { return 56.0; }
    double length20() const { return 20.0; }
    double length14() const { return 14.0; }
    double length12_5() const { return 12.5; }
    double length34() const { return 34.0; }
    double length11() const { return 11.0; }
    QColor tint8() const { return QColor::fromRgba(0x14FFFFFFu); }
    QColor tint14() const { return QColor::fromRgba(0x24FFFFFFu); }
    QColor tint8b() const { return QColor::fromRgba(0x14FFFFFFu); }
    int duration_slow() const { return 220; }
    double page_padding() const { return 48.0; }
    double length12() const { return 12.0; }
    double length18() const { return 18.0; }
    double radius_pill() const { return 999.0; }
    double length8() const { return 8.0; }
    QColor scrim() const { return QColor::fromRgba(0xB3000000u); }
    double sidebar_width() const { return 248.0; }
    double length24() const { return 24.0; }
    double length16() const { return 16.0; }
    double length8b() const { return 8.0; }
    double length40() const { return 40.0; }
    double length4() const { return 4.0; }
    QColor success() const { return QColor::fromRgba(0xFF48D597u); }
    QColor surface() const { return surface_; }
    void set_surface(const QColor& value) { if (assign(surface_, value)) colour_written(); }
    QColor surface_raised() const { return surface_raised_; }
    void set_surface_raised(const QColor& value) { if (assign(surface_raised_, value)) colour_written(); }
    QColor text() const { return text_; }
    void set_text(const QColor& value) { if (assign(text_, value)) colour_written(); }
    QColor text_muted() const { return text_muted_; }
    void set_text_muted(const QColor& value) { if (assign(text_muted_, value)) colour_written(); }
    double top_bar_height() const { return 68.0; }
    QColor warning() const { return QColor::fromRgba(0xFFF2B84Bu); }

    Q_INVOKABLE QColor brighten(const QColor& color, double factor) const { return brightened(color, factor); }
    Q_INVOKABLE QColor darken(const QColor& color, double factor) const { return darkened(color, factor); }

    // Holds the colours' announcement while a whole skin is written, so that every binding on
    // them runs once per skin rather than once per colour: nested holds are counted, and the
    // last release announces once if any colour changed meanwhile.
    void hold_colours() { ++colour_holds_; }
    void release_colours();

    // Holds the colours for as long as it lives.
    class ColourHold {
    public:
        explicit ColourHold(Theme& theme) : theme_(theme) { theme_.hold_colours(); }
        ~ColourHold() { theme_.release_colours(); }
        ColourHold(const ColourHold&) = delete;
        ColourHold& operator=(const ColourHold&) = delete;

    private:
        Theme& theme_;
    };

signals:
    // The eight skin colours and the accent gradient share this one announcement.
    void coloursChanged();
    // The card scale and the four card lengths derived from it share this one.
    void cardScaleChanged();

private:
    explicit Theme(QObject* parent = nullptr) : QObject(parent) {}

    void colour_written();

    int colour_holds_{0};
    bool colours_pending_{false};

    QColor accent_{QColor::fromRgba(0xFF7C6CFFu)};
    QColor accent_text_{QColor::fromRgba(0xFFFFFFFFu)};
    QColor bg_{QColor::fromRgba(0xFF0B0C10u)};
    QColor border_{QColor::fromRgba(0xFF262A33u)};
    double card_scale_{1.0};
    QColor surface_{QColor::fromRgba(0xFF121419u)};
    QColor surface_raised_{QColor::fromRgba(0xFF1B1E26u)};
    QColor text_{QColor::fromRgba(0xFFF5F7F8u)};
    QColor text_muted_{QColor::fromRgba(0xFF9AA1ADu)};
};

// Where keyboard focus is and where its highlight is drawn. The controller writes the position
// (zone, group, row, index, in that order); a focusable element takes focus when the position names
// it and reports its window rectangle back.
class FocusState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int focusIndex READ focus_index WRITE set_focus_index NOTIFY focusIndexChanged)
    Q_PROPERTY(bool keyboardActive READ keyboard_active WRITE set_keyboard_active NOTIFY keyboardActiveChanged)
    Q_PROPERTY(int navIndex READ nav_index WRITE set_nav_index NOTIFY navIndexChanged)
    Q_PROPERTY(bool holdRect READ hold_rect WRITE set_hold_rect NOTIFY holdRectChanged)
    Q_PROPERTY(double shownX READ shown_x WRITE set_shown_x NOTIFY shownXChanged)
    Q_PROPERTY(double shownY READ shown_y WRITE set_shown_y NOTIFY shownYChanged)
    Q_PROPERTY(double shownWidth READ shown_width WRITE set_shown_width NOTIFY shownWidthChanged)
    Q_PROPERTY(double shownHeight READ shown_height WRITE set_shown_height NOTIFY shownHeightChanged)
    Q_PROPERTY(int shownSerial READ shown_serial WRITE set_shown_serial NOTIFY shownSerialChanged)
    Q_PROPERTY(int focusRow READ focus_row WRITE set_focus_row NOTIFY focusRowChanged)
    Q_PROPERTY(int focusGroup READ focus_group WRITE set_focus_group NOTIFY focusGroupChanged)
    Q_PROPERTY(double focusX READ focus_x WRITE set_focus_x NOTIFY focusXChanged)
    Q_PROPERTY(double focusY READ focus_y WRITE set_focus_y NOTIFY focusYChanged)
    Q_PROPERTY(double focusWidth READ focus_width WRITE set_focus_width NOTIFY focusWidthChanged)
    Q_PROPERTY(double focusHeight READ focus_height WRITE set_focus_height NOTIFY focusHeightChanged)
    Q_PROPERTY(int focusSerial READ focus_serial WRITE set_focus_serial NOTIFY focusSerialChanged)
    Q_PROPERTY(int tick READ tick WRITE set_tick NOTIFY tickChanged)
    Q_PROPERTY(int indexOffset READ index_offset WRITE set_index_offset NOTIFY indexOffsetChanged)
    Q_PROPERTY(QString zone READ zone WRITE set_zone NOTIFY zoneChanged)

public:
    static FocusState* instance();
    static FocusState* create(QQmlEngine*, QJSEngine*);

    int focus_index() const { return focus_index_; }
    void set_focus_index(int value) { if (assign(focus_index_, value)) emit focusIndexChanged(); }
    bool keyboard_active() const { return keyboard_active_; }
    void set_keyboard_active(bool value) { if (assign(keyboard_active_, value)) emit keyboardActiveChanged(); }
    int nav_index() const { return nav_index_; }
    void set_nav_index(int value) { if (assign(nav_index_, value)) emit navIndexChanged(); }
    bool hold_rect() const { return hold_rect_; }
    void set_hold_rect(bool value) { if (assign(hold_rect_, value)) emit holdRectChanged(); }
    double shown_x() const { return shown_x_; }
    void set_shown_x(double value) { if (assign(shown_x_, value)) emit shownXChanged(); }
    double shown_y() const { return shown_y_; }
    void set_shown_y(double value) { if (assign(shown_y_, value)) emit shownYChanged(); }
    double shown_width() const { return shown_width_; }
    void set_shown_width(double value) { if (assign(shown_width_, value)) emit shownWidthChanged(); }
    double shown_height() const { return shown_height_; }
    void set_shown_height(double value) { if (assign(shown_height_, value)) emit shownHeightChanged(); }
    int shown_serial() const { return shown_serial_; }
    void set_shown_serial(int value) { if (assign(shown_serial_, value)) emit shownSerialChanged(); }
    int focus_row() const { return focus_row_; }
    void set_focus_row(int value) { if (assign(focus_row_, value)) emit focusRowChanged(); }
    int focus_group() const { return focus_group_; }
    void set_focus_group(int value) { if (assign(focus_group_, value)) emit focusGroupChanged(); }
    double focus_x() const { return focus_x_; }
    void set_focus_x(double value) { if (assign(focus_x_, value)) emit focusXChanged(); }
    double focus_y() const { return focus_y_; }
    void set_focus_y(double value) { if (assign(focus_y_, value)) emit focusYChanged(); }
    double focus_width() const { return focus_width_; }
    void set_focus_width(double value) { if (assign(focus_width_, value)) emit focusWidthChanged(); }
    double focus_height() const { return focus_height_; }
    void set_focus_height(double value) { if (assign(focus_height_, value)) emit focusHeightChanged(); }
    int focus_serial() const { return focus_serial_; }
    void set_focus_serial(int value) { if (assign(focus_serial_, value)) emit focusSerialChanged(); }
    int tick() const { return tick_; }
    void set_tick(int value) { if (assign(tick_, value)) emit tickChanged(); }
    int index_offset() const { return index_offset_; }
    void set_index_offset(int value) { if (assign(index_offset_, value)) emit indexOffsetChanged(); }
    QString zone() const { return zone_; }
    void set_zone(const QString& value) { if (assign(zone_, value)) emit zoneChanged(); }

    // True only while keys are in use and the position is exactly (zone, group, row, index).
    Q_INVOKABLE bool focusIsAt(const QString& zone, int group, int row, int index) const;
    // True only while keys are in use, the zone is "nav" and the chrome entry is index.
    Q_INVOKABLE bool focusIsNavItem(int index) const;
    // Records the rectangle of the element that just gained focus; the shown rectangle follows
    // unless a move of several steps holds it.
    Q_INVOKABLE void reportFocusRect(double x, double y, double width, double height);
    // The top of the notice's card (`cardHeight` high) in a window `windowHeight` high: near the
    // bottom, off the focus ring (`ringTop`, `ringHeight`) while it shows (see core/notices.hpp).
    Q_INVOKABLE double noticeCardY(double windowHeight, double cardHeight, bool ringShown, double ringTop,
                                   double ringHeight) const;

signals:
    void focusIndexChanged();
    void keyboardActiveChanged();
    void navIndexChanged();
    void holdRectChanged();
    void shownXChanged();
    void shownYChanged();
    void shownWidthChanged();
    void shownHeightChanged();
    void shownSerialChanged();
    void focusRowChanged();
    void focusGroupChanged();
    void focusXChanged();
    void focusYChanged();
    void focusWidthChanged();
    void focusHeightChanged();
    void focusSerialChanged();
    void tickChanged();
    void indexOffsetChanged();
    void zoneChanged();

private:
    explicit FocusState(QObject* parent = nullptr) : QObject(parent) {}

    int focus_index_{0};
    bool keyboard_active_{false};
    int nav_index_{0};
    bool hold_rect_{false};
    double shown_x_{0.0};
    double shown_y_{0.0};
    double shown_width_{0.0};
    double shown_height_{0.0};
    int shown_serial_{0};
    int focus_row_{0};
    int focus_group_{0};
    double focus_x_{0.0};
    double focus_y_{0.0};
    double focus_width_{0.0};
    double focus_height_{0.0};
    int focus_serial_{0};
    int tick_{0};
    int index_offset_{0};
    QString zone_{QStringLiteral("content")};
};

// One request at a time to edit a text on the full-screen keyboard. An opener keeps the id that
// openTextEntry returns and, when closedCount changes while requestId still equals it, takes the
// text back only if accepted.
class TextEntry final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool accepted READ accepted WRITE set_accepted NOTIFY acceptedChanged)
    Q_PROPERTY(int closedCount READ closed_count WRITE set_closed_count NOTIFY closedCountChanged)
    Q_PROPERTY(QString label READ label WRITE set_label NOTIFY labelChanged)
    Q_PROPERTY(bool open READ open WRITE set_open NOTIFY openChanged)
    Q_PROPERTY(bool password READ password WRITE set_password NOTIFY passwordChanged)
    Q_PROPERTY(int requestId READ request_id WRITE set_request_id NOTIFY requestIdChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The band of the window, top to bottom, where the keyboard shows the field's name and the
    // typed text while it is up (both 0 otherwise): the phone panel over it keeps clear of it.
    Q_PROPERTY(double fieldTop READ field_top WRITE set_field_top NOTIFY fieldTopChanged)
    Q_PROPERTY(double fieldBottom READ field_bottom WRITE set_field_bottom NOTIFY fieldBottomChanged)

public:
    static TextEntry* instance();
    static TextEntry* create(QQmlEngine*, QJSEngine*);

    bool accepted() const { return accepted_; }
    void set_accepted(bool value) { if (assign(accepted_, value)) emit acceptedChanged(); }
    int closed_count() const { return closed_count_; }
    void set_closed_count(int value) { if (assign(closed_count_, value)) emit closedCountChanged(); }
    QString label() const { return label_; }
    void set_label(const QString& value) { if (assign(label_, value)) emit labelChanged(); }
    bool open() const { return open_; }
    void set_open(bool value) { if (assign(open_, value)) emit openChanged(); }
    bool password() const { return password_; }
    void set_password(bool value) { if (assign(password_, value)) emit passwordChanged(); }
    int request_id() const { return request_id_; }
    void set_request_id(int value) { if (assign(request_id_, value)) emit requestIdChanged(); }
    QString text() const { return text_; }
    Q_INVOKABLE void setText(const QString& value) { if (assign(text_, value)) emit textChanged(); }
    double field_top() const { return field_top_; }
    void set_field_top(double value) { if (assign(field_top_, value)) emit fieldTopChanged(); }
    double field_bottom() const { return field_bottom_; }
    void set_field_bottom(double value) { if (assign(field_bottom_, value)) emit fieldBottomChanged(); }

    Q_INVOKABLE int openTextEntry(const QString& text, const QString& label, bool password);
    Q_INVOKABLE void closeTextEntry(bool accepted);

    // The keyboard's text helpers: pure, counted in Unicode scalar values.
    Q_INVOKABLE QString withoutLastChar(const QString& text) const;
    Q_INVOKABLE QString maskText(const QString& text) const;
    Q_INVOKABLE bool isTypedCharacter(const QString& key) const;
    // What a key pressed on a physical keyboard does to a field that is not being typed into yet
    // (its text `length` long): "erase" (Backspace with text there), "type" (a typed character),
    // or "" (anything else, and every key held with Control, Alt or Meta): the field then starts
    // typing with it, or lets the key go on.
    Q_INVOKABLE QString typingStart(int key, const QString& keyText, int modifiers, int length) const;

signals:
    void acceptedChanged();
    void closedCountChanged();
    void labelChanged();
    void openChanged();
    void passwordChanged();
    void requestIdChanged();
    void textChanged();
    void fieldTopChanged();
    void fieldBottomChanged();

private:
    explicit TextEntry(QObject* parent = nullptr) : QObject(parent) {}

    bool accepted_{false};
    int closed_count_{0};
    QString label_{};
    bool open_{false};
    bool password_{false};
    int request_id_{0};
    QString text_{};
    double field_top_{0};
    double field_bottom_{0};
};

// The id of the phone form field that carries the text-entry value.
class TextEntryPhone final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fieldId READ field_id CONSTANT)

public:
    static TextEntryPhone* instance();
    static TextEntryPhone* create(QQmlEngine*, QJSEngine*);

    QString field_id() const { return QStringLiteral("keyboard"); }

private:
    explicit TextEntryPhone(QObject* parent = nullptr) : QObject(parent) {}
};

// The phone-link panel: a phone scans the QR code and fills the fields of a form. The screens raise
// openPhoneForm and closePhone; the controller answers hasValue and valueOf through the handlers it
// binds (false and "" while none is bound).
class PhoneInput final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl qrCode READ qr_code WRITE set_qr_code NOTIFY qrCodeChanged)
    Q_PROPERTY(int submitCount READ submit_count WRITE set_submit_count NOTIFY submitCountChanged)
    Q_PROPERTY(QString status READ status WRITE set_status NOTIFY statusChanged)
    Q_PROPERTY(QString title READ title WRITE set_title NOTIFY titleChanged)
    // What to do, as fits the form: finish it on the TV, or let "Send to TV" enter the text.
    Q_PROPERTY(QString instructions READ instructions WRITE set_instructions NOTIFY instructionsChanged)
    Q_PROPERTY(QString address READ address WRITE set_address NOTIFY addressChanged)
    Q_PROPERTY(bool shown READ shown WRITE set_shown NOTIFY shownChanged)

public:
    static PhoneInput* instance();
    static PhoneInput* create(QQmlEngine*, QJSEngine*);

    QUrl qr_code() const { return qr_code_; }
    void set_qr_code(const QUrl& value) { if (assign(qr_code_, value)) emit qrCodeChanged(); }
    int submit_count() const { return submit_count_; }
    void set_submit_count(int value) { if (assign(submit_count_, value)) emit submitCountChanged(); }
    QString status() const { return status_; }
    void set_status(const QString& value) { if (assign(status_, value)) emit statusChanged(); }
    QString title() const { return title_; }
    void set_title(const QString& value) { if (assign(title_, value)) emit titleChanged(); }
    QString instructions() const { return instructions_; }
    void set_instructions(const QString& value) { if (assign(instructions_, value)) emit instructionsChanged(); }
    QString address() const { return address_; }
    void set_address(const QString& value) { if (assign(address_, value)) emit addressChanged(); }
    bool shown() const { return shown_; }
    void set_shown(bool value) { if (assign(shown_, value)) emit shownChanged(); }

    using HasValue = std::function<bool(const QString& id)>;
    using ValueOf = std::function<QString(const QString& id)>;
    void bind_value_handlers(HasValue has_value, ValueOf value_of);

    Q_INVOKABLE bool hasValue(const QString& id) const;
    Q_INVOKABLE QString valueOf(const QString& id) const;

signals:
    void qrCodeChanged();
    void submitCountChanged();
    void statusChanged();
    void titleChanged();
    void instructionsChanged();
    void addressChanged();
    void shownChanged();
    // fields: PhoneField objects (id, label, value, secret), read as maps.
    void openPhoneForm(const QString& title, const QVariantList& fields);
    void closePhone();

private:
    explicit PhoneInput(QObject* parent = nullptr) : QObject(parent) {}

    QUrl qr_code_{};
    int submit_count_{0};
    QString status_{};
    QString title_{};
    QString instructions_{};
    QString address_{};
    bool shown_{false};
    HasValue has_value_;
    ValueOf value_of_;
};

// Where inline video plays inside the window, in window coordinates: the element showing the preview
// writes the rectangle, the controller writes active and fits the video into the rectangle.
class PreviewArea final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active WRITE set_active NOTIFY activeChanged)
    Q_PROPERTY(double x READ x WRITE set_x NOTIFY xChanged)
    Q_PROPERTY(double y READ y WRITE set_y NOTIFY yChanged)
    Q_PROPERTY(double width READ width WRITE set_width NOTIFY widthChanged)
    Q_PROPERTY(double height READ height WRITE set_height NOTIFY heightChanged)

public:
    static PreviewArea* instance();
    static PreviewArea* create(QQmlEngine*, QJSEngine*);

    bool active() const { return active_; }
    void set_active(bool value) { if (assign(active_, value)) emit activeChanged(); }
    double x() const { return x_; }
    void set_x(double value) { if (assign(x_, value)) emit xChanged(); }
    double y() const { return y_; }
    void set_y(double value) { if (assign(y_, value)) emit yChanged(); }
    double width() const { return width_; }
    void set_width(double value) { if (assign(width_, value)) emit widthChanged(); }
    double height() const { return height_; }
    void set_height(double value) { if (assign(height_, value)) emit heightChanged(); }
    // The whole rectangle at once: every value is in place before the first change is told, so
    // nobody sees a mix of the old rectangle and the new one.
    Q_INVOKABLE void place(double x, double y, double width, double height) {
        const bool moved_x = assign(x_, x);
        const bool moved_y = assign(y_, y);
        const bool sized_width = assign(width_, width);
        const bool sized_height = assign(height_, height);
        if (moved_x) emit xChanged();
        if (moved_y) emit yChanged();
        if (sized_width) emit widthChanged();
        if (sized_height) emit heightChanged();
    }

signals:
    void activeChanged();
    void xChanged();
    void yChanged();
    void widthChanged();
    void heightChanged();

private:
    explicit PreviewArea(QObject* parent = nullptr) : QObject(parent) {}

    bool active_{false};
    double x_{0.0};
    double y_{0.0};
    double width_{0.0};
    double height_{0.0};
};

} // namespace nortavine::desktop
