// The account page's two lists of accounts: the chooser's pills (who is about to sign in) and
// the rows of the accounts on this device (with "Delete" on every user account and the add-user
// form under them). What they say, which rows can be deleted, how the pills wrap onto further
// lines, where the arrow keys take the focus, and how a fresh list of accounts is laid over the
// one on screen without remaking the rows that stay (the identity of a row is its name).
//
// Everything here is pure: the QML pieces hand in what they measured and show what comes back.
#pragma once

#include "screens/settings/core/list_edits.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---- texts

// The pill's text: the name, followed by " 🔒" for the master account (the one with a password).
std::string chooser_pill_label(std::string_view name, bool master);
// The second line of a row: "Master account" or "User account".
std::string_view account_kind_text(bool master);
// Only user accounts carry "Delete"; the master account can't be deleted.
inline bool account_row_deletable(bool master) { return !master; }
// Deleting the account in use takes its library, history and profiles with it and leaves a guest
// at the screen: its "Delete" asks first, the question's focus on "Cancel". Another user account's
// "Delete" acts at once.
inline bool account_delete_asks_first(bool signed_in) { return signed_in; }
// "Delete <name> and its library, history and profiles?"
std::string account_delete_question(std::string_view name);
inline constexpr std::string_view kAccountDeleteConfirmLabel = "Delete";
inline constexpr std::string_view kAccountDeleteCancelLabel = "Cancel";

// ---- the chooser's pills

inline constexpr double kPillHeight = 42;
inline constexpr double kPillPadding = 20;    // on each side of the name
inline constexpr double kPillSpacing = 8;     // between two pills of a line
inline constexpr double kPillLineSpacing = 8; // between two lines of pills

struct PillPlace {
    double x = 0;
    double y = 0;
    double width = 0;
    int line = 0;
    friend bool operator==(const PillPlace&, const PillPlace&) = default;
};
struct PillLayout {
    std::vector<PillPlace> places; // one per pill, in the accounts' order
    int lines = 0;                 // 0 without pills
    double height = 0;             // of the pills' block
};
// Lays the pills out left to right in `row_width`, starting a new line when the next pill would
// not fit. A pill is its name's width plus 20 on each side; one wider than the row is cut to the
// row's width (its name is elided) and stands on a line of its own. Widths that are not numbers
// or negative count as 0; a row narrower than a bare pill still gets one pill per line.
PillLayout chooser_pill_layout(const std::vector<double>& name_widths, double row_width);
// The chooser's height: 16 above the heading, 12 under it, the pills' block, 16 below.
double chooser_height(double heading_height, double pills_height);

// ---- rows of the accounts on this device

inline constexpr double kRowMinHeight = 64;
inline constexpr double kRowPaddingY = 14;
inline constexpr double kDeleteButtonHeight = 34;
// A row is at least 64 high: its text column (or the delete button, when there is one) plus 14
// above and below.
double device_row_height(double column_height, bool deletable);

// ---- keys

enum class ListKey : std::uint8_t { Up, Down, Left, Right, Other };

// Where an arrow key moves the focus from pill `from`: Left and Right to the pill before or after
// (across lines, in reading order), Up and Down to the pill of the line above or below whose
// centre is nearest (the left one on a tie). -1 when there is none there, or for another key:
// the key then travels on to the frame.
int chooser_key_target(const PillLayout& layout, int from, ListKey key);

// The focus stops of the accounts on this device: "Delete" of a user account's row, the name
// field and "Add".
enum class DevicePart : std::uint8_t { None, Delete, Field, Add };
struct DeviceStop {
    DevicePart part = DevicePart::None;
    int row = -1; // the row, for Delete
    friend bool operator==(const DeviceStop&, const DeviceStop&) = default;
};
// Where an arrow key moves the focus from `from`, given which rows are the master's (`masters`,
// one flag per row): Up and Down walk the delete buttons and, under the last of them, the field;
// Up from the field or "Add" goes to the last delete button; Left and Right go between the field
// and "Add". None when there is nothing there: the key travels on.
DeviceStop device_key_target(const std::vector<bool>& masters, DeviceStop from, ListKey key);
// The stop that takes the focus when the row `removed_row` went away while its delete button had
// the focus (`masters` is the list after the removal): the name field, whatever took the row's
// place. The "Delete" that moved under the focus would delete another account with the next press
// (the signed-in one among them), so the keys go to the one harmless stop of the list.
DeviceStop device_focus_after_removal(const std::vector<bool>& masters, int removed_row);

// The keys while the question before the signed-in account is deleted holds them (its "Delete"
// and "Cancel" side by side): Escape and Back close it, and the keys go back to the row's
// "Delete"; Left goes to its "Delete", Right to its "Cancel"; Up and Down stay in it (it holds the
// keys until it is answered); any other key goes on (Return and Space press the button).
enum class QuestionKey : std::uint8_t { Up, Down, Left, Right, Escape, Back, Other };
enum class QuestionMove : std::uint8_t { PassOn, Stay, Close, ToConfirm, ToCancel };
QuestionMove delete_question_key(QuestionKey key);

// ---- laying a fresh list over the one shown

struct AccountEntry {
    std::string name;
    bool has_password = false;
    bool master = false;
    bool signed_in = false; // the account in use
    friend bool operator==(const AccountEntry&, const AccountEntry&) = default;
};
using ListEdit = RowEdit<AccountEntry>;
// The edits that turn `shown` into `fresh`, applied in order. A row keeps its identity by its
// name (the n-th row of a name stays the n-th of that name): rows that stay are moved or changed,
// never removed and inserted again, so their delegates keep their focus and state. An unchanged
// list gives no edits.
std::vector<ListEdit> account_list_edits(const std::vector<AccountEntry>& shown, const std::vector<AccountEntry>& fresh);

} // namespace nortavine::desktop
