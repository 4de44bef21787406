// One connection card of the settings: what it shows for the state its service reports (the
// badge, the status line, the device-code sign-in, the form, "Save", "QR code", the actions, the
// help text), how its button row is laid out, where the arrow keys take the focus inside it, what
// a form field shows when it is made and when a fresh card row arrives, what the card offers the
// phone, and how a fresh list of fields or actions is laid over the one shown without remaking
// the rows that stay (a row's identity is its id).
//
// Everything here is pure: the QML pieces hand in what they measured and show what comes back.
#pragma once

#include "screens/settings/core/list_edits.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---- what the card shows

struct ServiceCardState {
    std::string title;
    std::string status;
    std::string description; // the help paragraph under the card
    std::string sign_in_address;
    std::string sign_in_code;
    std::string qr_code; // the sign-in address as an image address, "" none
    bool connected = false;
    bool badge = true; // the card stands for a service one connects to (false: nothing to connect)
    int fields = 0;
    int actions = 0;
};

struct ServiceCardPieces {
    std::string badge;          // "Connected" or "Not connected"; "" for a card with nothing to connect
    bool title = false;         // the title line
    bool status = false;        // the status line
    bool sign_in = false;       // the device-code panel: only a code shows it, an address alone does not
    bool qr_picture = false;    // the panel's QR picture (its 160 x 160 box stays either way)
    bool action_row = false;    // the button row under the fields
    bool save = false;          // "Save" (with at least one field)
    bool save_primary = false;  // "Save" is the card's main button while it has no actions
    bool qr_button = false;     // "QR code" (with at least one field)
    bool help = false;          // the help paragraph
    friend bool operator==(const ServiceCardPieces&, const ServiceCardPieces&) = default;
};
ServiceCardPieces service_card_pieces(const ServiceCardState& state);

std::string_view service_badge_text(bool connected);
// "Open " + address + " and enter this code": nothing trimmed, so an empty address leaves two spaces.
std::string sign_in_instruction(std::string_view address);
// What assistive technology reads for the code: "Sign-in code " + code.
std::string sign_in_code_label(std::string_view code);
inline constexpr std::string_view kSignInQrLabel = "Scan to open the sign-in page";
inline constexpr std::string_view kOpenSignInLabel = "Open sign-in page";
inline constexpr std::string_view kSaveLabel = "Save";
inline constexpr std::string_view kQrButtonLabel = "QR code";
// The key of a form field in the card's phone form: the card's title, "/" and the field's id.
std::string phone_field_key(std::string_view title, std::string_view field_id);
// A request for a card goes out only with a place in the card list; -1 (no place yet) sends nothing.
inline bool service_card_index_usable(int index) { return index >= 0; }

// ---- sizes

inline constexpr double kServiceRowMinHeight = 64;
inline constexpr double kServiceRowPadding = 14; // above and below a row's contents
inline constexpr double kServiceBadgeHeight = 26;
inline constexpr double kServiceBoxPadding = 6; // above the header and below the last block
inline constexpr double kServiceHelpGap = 10;   // between the box and the help paragraph
inline constexpr double kSignInQrSide = 160;
inline constexpr double kServiceButtonSpacing = 8;
inline constexpr double kServiceButtonLineSpacing = 8;
inline constexpr double kServiceFieldBoxWidth = 340;

// The header: its texts or the 26-high badge, whichever is taller, plus 28; never under 64.
double service_header_height(double text_column_height);
// The device-code panel: 16 + the wrapped instruction + 12 + the 160-high code row + 16.
double sign_in_panel_height(double instruction_height);
// A form field's row: its label on the left of the 340-wide box while the label keeps at least
// 120 px beside it; in a narrower card the label goes above the box (a label squeezed into a
// few dozen pixels breaks inside its words). Stacked, the row is 14 + label + 8 + 42 + 14 high
// (14 + 42 + 14 without a label).
inline constexpr double kServiceFieldLabelMinWidth = 120;
bool service_field_stacked(double row_width);
double service_field_stacked_height(double label_height);
// The device-code panel's row: the 160-wide QR picture, the code and "Open sign-in page", 8
// apart, on one line while they fit in `available`; otherwise the button goes under the code
// (both still beside the picture), so that neither runs off the card.
bool sign_in_row_stacked(double available, double code_width, double button_width);
// The whole card: the box (6 + its blocks + 6) and, with a help paragraph, 10 and its height.
double service_card_height(double blocks_height, bool help, double help_height);

// The buttons of the row under the form, right-aligned in `available` width, one line while they
// fit (Save, QR code, the actions, 8 apart) and further lines below (8 apart) when they do not, so
// that no button runs off the card's left edge; a button wider than the whole width sits alone at
// the left. Every button is at the top of its line.
struct ButtonPlace {
    double x = 0;
    double y = 0;
    int line = 0;
    friend bool operator==(const ButtonPlace&, const ButtonPlace&) = default;
};
struct ButtonRowLayout {
    std::vector<ButtonPlace> places;
    double height = 0;      // of the buttons' block (lines and the gaps between them)
    double row_height = 0;  // of the whole row: the block + 28, never under 64
    friend bool operator==(const ButtonRowLayout&, const ButtonRowLayout&) = default;
};
ButtonRowLayout service_button_row_layout(const std::vector<double>& widths, const std::vector<double>& heights,
                                          double available);

// ---- the card's entries (a download each): a row of its own, its text with its buttons

// An entry's row: 20 in from each side of the card, its text on the left and its buttons on one
// line beside it at the right while they take at most half of `available` (the row less 20 on
// each side); else the text takes the whole width and the buttons stand under it, laid out as the
// card's button row (right-aligned, on further lines when they do not fit, a button wider than
// the line alone on it, cut to it). Without buttons the text takes the whole width.
inline constexpr double kServiceEntryGap = 24;       // between the text and the buttons beside it
inline constexpr double kServiceEntryUnderGap = 10;  // between the text and the buttons under it
struct EntryLayout {
    bool beside = false;
    double text_width = 0;
    double buttons_x = 0;    // the buttons' block, from the row's left 20
    ButtonRowLayout buttons; // the places inside the block
    friend bool operator==(const EntryLayout&, const EntryLayout&) = default;
};
EntryLayout service_entry_layout(const std::vector<double>& widths, const std::vector<double>& heights,
                                 double available);
// Where the text and the buttons stand in the row, and its height: 14 above and below; beside,
// the shorter of the text and the buttons is centred on the taller; under, the text, 10, then the
// buttons.
struct EntryPlaces {
    double text_y = 0;
    double buttons_y = 0;
    double height = 0;
    friend bool operator==(const EntryPlaces&, const EntryPlaces&) = default;
};
EntryPlaces service_entry_places(const EntryLayout& layout, double text_height);

// ---- keys inside the card

enum class CardPart : std::uint8_t { SignIn, Field, Entry, Button };
struct CardStop {
    CardPart part = CardPart::Field;
    int index = 0;  // field, entry, or button (Save, QR code, the actions, in that order) of the row
    int button = 0; // an entry's button, left to right
    friend bool operator==(const CardStop&, const CardStop&) = default;
};
// An entry's buttons: what each does (its action id, "delete:7") and the line it stands on when
// they wrap (0 first; a button not listed is on 0).
struct EntryStops {
    std::vector<std::string> actions;
    std::vector<int> lines;
};
// The card's focus stops from top to bottom: "Open sign-in page" while the panel shows, one per
// form field, the entries' buttons entry by entry, then the buttons of the row from left to right.
struct CardStops {
    bool sign_in = false;
    int fields = 0;
    int buttons = 0;
    // What each button does (its action id; "" for Save and QR code), left to right.
    std::vector<std::string> button_actions;
    // The line each button stands on when the row wraps (0 first); a button not listed is on 0.
    std::vector<int> button_lines;
    std::vector<EntryStops> entries;
};
enum class CardKey : std::uint8_t { Up, Down, Left, Right };
// Up and Down go between the rows (the sign-in button, each field, each entry, the button row: into the row
// at its first button, out of it from any button of its first or last line); a row wrapped onto
// several lines is walked line by line, Down and Up going to the first button of the line below
// or above that undoes nothing (a line of only "Sign out" or "Unlink" is passed over, and Down
// from a field enters the row on its first harmless button while it has one). Left and Right go
// between the buttons of the row, across its lines, so every button stays reachable. None at the
// card's edges (and for a stop the card does not have): the key travels on to the card list and
// the page. An entry is a row of its own: Down and Up go from entry to entry (through its lines
// when its buttons wrap), landing on the first button of the line that undoes nothing (an
// action's verb, "delete" of "delete:7"), else its first, so that no entry is passed over; Left
// and Right go between the entry's own buttons only.
std::optional<CardStop> service_card_key_target(const CardStops& stops, CardStop from, CardKey key);
// The stop Up from below the card lands on: the first button of the row's last line that undoes
// nothing, else the same on the lines above, else the last entry's last line (as Up enters it),
// else the last field, else the sign-in (crossing from
// the card below never lands on "Sign out of website" or "Disconnect" while the card has another
// stop); a card whose only stops undo something is entered on the first button of its last line;
// none without a stop.
std::optional<CardStop> service_card_last_stop(const CardStops& stops);
// The stop the card opens with: the sign-in, else the first field, else the first entry button
// that undoes nothing (else the first entry's first button), else the first button that
// undoes nothing ("Disconnect" right after connecting never has the keys); none without one.
std::optional<CardStop> service_card_first_stop(const CardStops& stops);

// ---- the form's fields

struct FieldShown {
    std::string value; // what the service reports ("" for a secret)
    bool secret = false;
};
// A field starts with the service's value; a secret starts empty whatever the row says.
std::string service_field_start_text(const FieldShown& field);
// A fresh row for the same field arrived (a refresh). An unchanged one changes nothing, so typed
// text stays. A changed value is shown (the service's word wins over what was typed), and when the
// user had typed into the field `report` says to pass the shown text on, so "Save" never sends
// the older typed text the field no longer shows. A secret keeps whatever was typed: its value
// never comes from the service; a field that just became secret drops a text nobody typed.
struct FieldRefresh {
    bool take = false;
    std::string text;
    bool report = false;
    friend bool operator==(const FieldRefresh&, const FieldRefresh&) = default;
};
FieldRefresh service_field_refresh(const FieldShown& before, const FieldShown& fresh, bool touched);

// One field of the card's phone form, ready for the phone link.
struct PhoneRow {
    std::string id;
    std::string label;
    std::string value;
    bool secret = false;
    friend bool operator==(const PhoneRow&, const PhoneRow&) = default;
};
// What "QR code" hands the phone: the card's phone rows with every secret's value emptied, so
// no saved secret (a password, a key, a token) ever reaches the phone page.
std::vector<PhoneRow> service_phone_rows(std::vector<PhoneRow> rows);

// ---- laying fresh fields or actions over the shown ones

struct CardRowEntry {
    std::string id;
    std::string label;
    std::string placeholder;
    std::string value;
    bool secret = false;
    bool main = false;
    friend bool operator==(const CardRowEntry&, const CardRowEntry&) = default;
};
using CardEditKind = ListEditKind;
using CardRowEdit = RowEdit<CardRowEntry>;
// The edits that turn `shown` into `fresh`, applied in order. A row keeps its identity by its id
// (the n-th row of an id stays the n-th of that id): rows that stay are moved or changed, never
// removed and made again, so a field keeps its typed text and a button its focus. An unchanged
// list gives no edits.
std::vector<CardRowEdit> service_card_row_edits(const std::vector<CardRowEntry>& shown,
                                                const std::vector<CardRowEntry>& fresh);

} // namespace nortavine::desktop
