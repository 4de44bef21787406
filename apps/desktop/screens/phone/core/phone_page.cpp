// The phone page and the checks of what it posts.
#include "screens/phone/core/phone_link.hpp"

#include "nortavine/json/strict.hpp"
#include "nortavine/text/typed_text.hpp"

#include <algorithm>

namespace nortavine::desktop {

namespace {

// `text` as the inside of a double-quoted JavaScript string: letters and digits as they are,
// every other byte as a \x escape, so no text can end the string or the script.
std::string phone_script_string(std::string_view text) {
    constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
            out += c;
        } else {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xf];
        }
    }
    return out;
}

constexpr std::string_view kPhonePageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>Nortavine</title>
<style>
body{font:18px system-ui,sans-serif;background:#0b0c10;color:#f5f7f8;padding:24px;max-width:520px;margin:auto}
h2{margin:0 0 8px}
label{display:block;margin-top:18px;color:#9aa1ad;font-size:15px}
input,textarea,button{display:block;box-sizing:border-box;width:100%;padding:16px;margin:8px 0;border:0;border-radius:12px;font-size:18px}
input,textarea{background:#1b1e26;color:#f5f7f8}
button{background:#7c6cff;color:#fff;font-weight:700;margin-top:24px}
p{color:#9aa1ad}
:disabled{opacity:.5}
</style>
</head>
<body>
)";

// The page's behaviour: every input is recorded and sent 150 ms after the last one; "Send to TV"
// sends everything changed (autofill included) to /form-submit; sends run one after another;
// a ping every 5 s keeps the link alive. Sends and pings carry the page's number. Once the TV has
// closed the form (its answer "Gone", to a send or a ping), another phone has taken the form over
// (its answer "Conflict") or "Send to TV" has gone through, the page is done: it says so, its inputs and
// button are disabled, and it sends and pings no more. A send or ping that cannot reach the TV at
// all (the link has stopped, or the phone left the Wi-Fi) says so in words; the next ping that
// gets through puts the first hint back. Status texts are set as text, never as markup.
constexpr std::string_view kPhonePageScript = R"(
(function () {
  var form = document.getElementById("f");
  var line = document.getElementById("s");
  var changes = {};
  var timer = null;
  var ping = null;
  var done = false;
  var lost = false;
  var hint = line.textContent;
  var queue = Promise.resolve();
  function unreachable() {
    if (done) return;
    lost = true;
    line.textContent = lostText;
  }
  function finish(text) {
    if (done) return;
    done = true;
    clearTimeout(timer);
    clearInterval(ping);
    line.textContent = text;
    var controls = form.querySelectorAll("input, textarea, button");
    for (var i = 0; i < controls.length; i++) controls[i].disabled = true;
  }
  function send(path) {
    var body = JSON.stringify(changes);
    queue = queue.catch(function () {}).then(function () {
      if (done) return;
      return fetch(path + "?t=" + token + "&p=" + page, {method: "POST", headers: {"Content-Type": "application/json"}, body: body})
        .then(function (response) {
          if (done) return;
          lost = false;
          if (response.status === 410) finish(closedText);
          else if (response.status === 409) finish(takenText);
          else if (!response.ok) line.textContent = "Could not send. Keep the QR code open on the TV.";
          else if (path === "/form-submit") finish(sent);
          else line.textContent = "Updated on the TV.";
        }, unreachable);
    });
  }
  form.addEventListener("input", function (event) {
    var input = event.target;
    if (done || !input || !input.name) return;
    changes[input.name] = input.value;
    clearTimeout(timer);
    timer = setTimeout(function () { send("/form"); }, 150);
  });
  form.addEventListener("submit", function (event) {
    event.preventDefault();
    if (done) return;
    clearTimeout(timer);
    var inputs = form.querySelectorAll("input[name], textarea[name]");
    for (var i = 0; i < inputs.length; i++) {
      if (inputs[i].value !== inputs[i].defaultValue) changes[inputs[i].name] = inputs[i].value;
    }
    send("/form-submit");
  });
  ping = setInterval(function () {
    fetch("/ping?t=" + token + "&p=" + page, {method: "POST"}).then(function (response) {
      if (done) return;
      if (response.status === 410) finish(closedText);
      else if (response.status === 409) finish(takenText);
      else if (lost && response.ok) {
        lost = false;
        line.textContent = hint;
      }
    }, unreachable);
  }, 5000);
})();
</script>
</body>
</html>
)";

} // namespace

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string phone_field_text(std::string_view text, bool multiline) {
    return cleaned_typed_text(text, multiline ? TextLines::Several : TextLines::One);
}

std::optional<std::map<std::string, std::string>> parse_phone_changes(std::string_view body,
                                                                      std::span<const PhoneField> fields) {
    JsonReader reader(body);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    if (reader.peek() != JsonKind::Object || !reader.begin_object()) return std::nullopt;
    std::map<std::string, std::string> changes;
    std::string_view key;
    while (reader.next_key(key)) {
        const auto field = std::ranges::find_if(fields, [key](const PhoneField& each) { return each.id == key; });
        if (field == fields.end()) return std::nullopt;
        if (reader.peek() != JsonKind::String) return std::nullopt;
        std::string id(key);
        const std::string_view value = reader.string();
        if (reader.failed()) return std::nullopt;
        changes.insert_or_assign(std::move(id), phone_field_text(value, field->multiline));
    }
    if (!reader.finish()) return std::nullopt;
    return changes;
}

std::string_view phone_page_hint(PhoneFinish finish) {
    if (finish == PhoneFinish::BySending) return "Send to TV enters it on the TV.";
    return "Then finish with Save or Sign in on the TV. Saved passwords aren't shown.";
}

std::string_view phone_sent_status(PhoneFinish finish) {
    if (finish == PhoneFinish::BySending) return "Sent. It's entered on the TV.";
    return "Sent. Finish with Save or Sign in on the TV.";
}

std::string_view phone_panel_instructions(PhoneFinish finish) {
    if (finish == PhoneFinish::BySending)
        return "Scan with a phone on the same Wi-Fi and type there. It appears here as you type. Press Send to TV "
               "on the phone to enter it.";
    return "Scan with a phone on the same Wi-Fi and fill in the fields. They appear here as you type. Press Send to "
           "TV on the phone, then finish with Save or Sign in here.";
}

std::string phone_wrong_link_html() {
    std::string page(kPhonePageHead);
    page += "<h2>" + escape_html("Scan the TV's code again") + "</h2>\n<p>" + escape_html(kPhoneWrongLinkText) + "</p>\n</body>\n</html>\n";
    return page;
}

std::string phone_page_html(std::string_view title, std::span<const PhoneField> fields, std::string_view token,
                            PhoneFinish finish, std::uint64_t number) {
    std::string page(kPhonePageHead);
    page += "<h2>" + escape_html(title) + "</h2>\n";
    page += "<p>Type here; it appears on the TV as you type.</p>\n";
    page += "<form id=\"f\">\n";
    for (std::size_t n = 0; n < fields.size(); ++n) {
        const PhoneField& field = fields[n];
        const std::string input_id = "f" + std::to_string(n);
        page += "<label for=\"" + input_id + "\">" + escape_html(field.label) + "</label>\n";
        if (field.multiline && !field.secret) {
            // A text area: its lines are kept.
            page += "<textarea id=\"" + input_id + "\" name=\"" + escape_html(field.id) + "\" rows=\"4\"";
            page += " autocomplete=\"off\" autocapitalize=\"none\" spellcheck=\"false\"";
            if (n == 0) page += " autofocus";
            page += ">" + escape_html(field.value) + "</textarea>\n";
            continue;
        }
        page += "<input id=\"" + input_id + "\" name=\"" + escape_html(field.id) + "\" type=\"";
        page += field.secret ? "password" : "text";
        page += "\" value=\"" + (field.secret ? std::string() : escape_html(field.value)) + "\"";
        page += " autocomplete=\"off\" autocapitalize=\"none\" spellcheck=\"false\"";
        if (n == 0) page += " autofocus";
        page += ">\n";
    }
    page += "<button type=\"submit\">Send to TV</button>\n</form>\n";
    // Our own text, with no markup characters in it.
    page += "<p id=\"s\">" + std::string(phone_page_hint(finish)) + "</p>\n";
    page += "<script>\nvar token = \"" + phone_script_string(token) + "\";";
    page += "\nvar page = \"" + std::to_string(number) + "\";";
    page += "\nvar sent = \"" + phone_script_string(phone_sent_status(finish)) + "\";";
    page += "\nvar closedText = \"" + phone_script_string(kPhonePageClosedText) + "\";";
    page += "\nvar takenText = \"" + phone_script_string(kPhonePageTakenOverText) + "\";";
    page += "\nvar lostText = \"" + phone_script_string(kPhonePageLostText) + "\";";
    page += kPhonePageScript;
    return page;
}

} // namespace nortavine::desktop
