/*
 * Implements the accessibility layer on ATK and its bridge to the accessibility bus. Each Node
 * gets a GObject wrapper (Peer) on first need. The wrapper's subtype is chosen by the node's parts
 * bits, so it carries just the matching ATK interfaces, whose functions read the node live.
 * Anything a screen reader asks to change is posted as an AccessibleRequestEvent for the
 * application's loop to do later. Notices from the layer become ATK signals and state changes on
 * the wrappers. The node's peer field holds the wrapper's first reference until destroyed drops
 * it, and wait and dispatch_pending run GLib's default context inside the application's own
 * waiting.
 */
#include "platform/atk_bridge.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <gio/gio.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/utf8.h"

namespace platform {

using a11y::Node;
using a11y::Role;
using a11y::State;

// The bridge's state, which the C callbacks below reach through g_impl because the utility class
// functions carry no user data.
struct AtkBridge::Impl {
    std::function<void(Event)> post;
    Node* root = nullptr;
    bool started = false;
    AtkUtilClass* util = nullptr;
    // Listeners keyed by the id handed back to ATK; std::map keeps them in id order, and key_event
    // calls them in that order.
    std::map<guint, std::pair<AtkKeySnoopFunc, gpointer>> key_listeners;
    // Starts at 1, so 0, which is returned when there is no bridge, names no listener.
    guint next_listener = 1;
    AtkObject* focused = nullptr;       // the peer last told as focused (not owned)
    AtkObject* notification = nullptr;  // the announcement object, owned
};

namespace {

// ATK's utility class is one per process, and so is the bridge.
AtkBridge::Impl* g_impl = nullptr;

// --- the wrapper object -----------------------------------------------------------------------

struct Peer {
    // Must stay first: the casts between AtkObject*, the interface pointers and Peer* rely on a
    // Peer starting with its AtkObject.
    AtkObject parent;
    // GObject zero-fills new instances, so every field starts as nullptr or FALSE until peer_of or
    // announce sets it.
    Node* node;  // nullptr once the node is gone (or for the announcement object)
    // Texts handed out as `const gchar*`, kept until the next call.
    gchar* name;
    gchar* description;
    gchar* key_binding;
    gchar* column_description;
    // The announcement object: its text and whether it shows.
    gboolean is_notification;
    // Used only by the announcement object; peer_ref_state_set reports Visible and Showing from
    // it.
    gboolean showing;
    AtkHyperlink* link;  // a link's address object, made when first asked for
};

struct PeerClass {
    AtkObjectClass parent_class;
};

GType peer_type();
GType peer_type_for(std::uint32_t parts);
AtkObject* peer_of(Node* node);

// A plain cast with no type check: the callbacks here are installed only on the peer types, so the
// object they receive is a Peer.
Peer* as_peer(gpointer object) {
    return reinterpret_cast<Peer*>(object);
}
// Gives nullptr both for a null object and for a wrapper whose node is gone; callers answer both
// with their default values.
Node* node_of(gpointer object) {
    return object ? as_peer(object)->node : nullptr;
}

// Keeps a text to hand out as `const gchar*` until it is replaced.
const gchar* keep(gchar*& slot, const std::string& text) {
    // Frees the previous text, so the pointer handed out last time for this slot stops being
    // valid.
    g_free(slot);
    slot = g_strdup(text.c_str());
    return slot;
}

// ATK_ROLE_UNKNOWN is returned only for a value outside the enumerators.
AtkRole atk_role(Role role) {
    switch (role) {
        case Role::Application:
            return ATK_ROLE_APPLICATION;
        case Role::Frame:
            return ATK_ROLE_FRAME;
        case Role::Dialog:
            return ATK_ROLE_DIALOG;
        case Role::Alert:
            return ATK_ROLE_ALERT;
        case Role::Panel:
            return ATK_ROLE_PANEL;
        case Role::Filler:
            return ATK_ROLE_FILLER;
        case Role::Label:
            return ATK_ROLE_LABEL;
        case Role::Entry:
            return ATK_ROLE_ENTRY;
        case Role::PushButton:
            return ATK_ROLE_PUSH_BUTTON;
        case Role::ToolBar:
            return ATK_ROLE_TOOL_BAR;
        case Role::StatusBar:
            return ATK_ROLE_STATUSBAR;
        case Role::Notification:
            return ATK_ROLE_NOTIFICATION;
        case Role::Link:
            return ATK_ROLE_LINK;
        case Role::Table:
            return ATK_ROLE_TABLE;
        case Role::TableCell:
            return ATK_ROLE_TABLE_CELL;
        case Role::ColumnHeader:
            return ATK_ROLE_COLUMN_HEADER;
        case Role::ScrollBar:
            return ATK_ROLE_SCROLL_BAR;
        case Role::Menu:
            return ATK_ROLE_MENU;
        case Role::MenuItem:
            return ATK_ROLE_MENU_ITEM;
        case Role::Separator:
            return ATK_ROLE_SEPARATOR;
        case Role::ToolTip:
            return ATK_ROLE_TOOL_TIP;
    }
    return ATK_ROLE_UNKNOWN;
}

AtkStateType atk_state(State state) {
    switch (state) {
        case State::Active:
            return ATK_STATE_ACTIVE;
        case State::Enabled:
            return ATK_STATE_ENABLED;
        case State::Focusable:
            return ATK_STATE_FOCUSABLE;
        case State::Focused:
            return ATK_STATE_FOCUSED;
        case State::Visible:
            return ATK_STATE_VISIBLE;
        case State::Showing:
            return ATK_STATE_SHOWING;
        case State::Editable:
            return ATK_STATE_EDITABLE;
        case State::ReadOnly:
            return ATK_STATE_READ_ONLY;
        case State::SingleLine:
            return ATK_STATE_SINGLE_LINE;
        case State::Selectable:
            return ATK_STATE_SELECTABLE;
        case State::Selected:
            return ATK_STATE_SELECTED;
        case State::Modal:
            return ATK_STATE_MODAL;
        case State::Horizontal:
            return ATK_STATE_HORIZONTAL;
        case State::Vertical:
            return ATK_STATE_VERTICAL;
        case State::ManagesDescendants:
            return ATK_STATE_MANAGES_DESCENDANTS;
    }
    return ATK_STATE_INVALID;
}

// The states a node may report, in the order they are added to an ATK state set.
constexpr State kStates[] = {
    State::Active,     State::Enabled,    State::Focusable,          State::Focused,
    State::Visible,    State::Showing,    State::Editable,           State::ReadOnly,
    State::SingleLine, State::Selectable, State::Selected,           State::Modal,
    State::Horizontal, State::Vertical,   State::ManagesDescendants,
};

// The request carries the node's number rather than a pointer. When the loop gets to it,
// Node::find tells whether the node still lives. The number is given here if the node has none
// yet. Nothing is posted without a bridge or a post function, yet the callers still report
// success.
void post(Node& node, a11y::RequestKind kind, int first = 0, int second = 0,
          std::string text = {}) {
    if (g_impl && g_impl->post)
        g_impl->post(AccessibleRequestEvent{kNoWindow, node.accessible_id(),
                                            a11y::Request{kind, first, second, std::move(text)}});
}

// --- AtkObject --------------------------------------------------------------------------------

const gchar* peer_get_name(AtkObject* object) {
    Peer* p = as_peer(object);
    // The announcement object has no node: its name is the text that announce stored.
    if (p->is_notification) return p->name ? p->name : "";
    if (!p->node) return "";
    // Read from the node on every call and kept in the peer, since ATK expects a string that the
    // object owns.
    return keep(p->name, p->node->accessible_name());
}

const gchar* peer_get_description(AtkObject* object) {
    Peer* p = as_peer(object);
    if (!p->node) return "";
    return keep(p->description, p->node->accessible_description());
}

AtkObject* peer_get_parent(AtkObject* object) {
    Peer* p = as_peer(object);
    // Wrappers without a node (the announcement object, or one whose node is gone) answer with the
    // parent set by atk_object_set_parent.
    if (!p->node) return object->accessible_parent;
    return peer_of(p->node->accessible_parent());
}

gint peer_get_n_children(AtkObject* object) {
    Node* node = node_of(object);
    return node ? node->accessible_child_count() : 0;
}

AtkObject* peer_ref_child(AtkObject* object, gint index) {
    Node* node = node_of(object);
    AtkObject* child = node ? peer_of(node->accessible_child(index)) : nullptr;
    // ref_child must hand out a new reference. The pointer from peer_of is the node's own
    // reference, hence the extra ref.
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

gint peer_get_index_in_parent(AtkObject* object) {
    Node* node = node_of(object);
    return node ? node->accessible_index_in_parent() : -1;
}

AtkRole peer_get_role(AtkObject* object) {
    Peer* p = as_peer(object);
    if (p->is_notification) return ATK_ROLE_NOTIFICATION;
    return p->node ? atk_role(p->node->accessible_role()) : ATK_ROLE_UNKNOWN;
}

AtkStateSet* peer_ref_state_set(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    Peer* p = as_peer(object);
    if (p->is_notification) {
        // The announcement object reports Visible and Showing only while it shows, and no other
        // state.
        if (p->showing) {
            atk_state_set_add_state(set, ATK_STATE_VISIBLE);
            atk_state_set_add_state(set, ATK_STATE_SHOWING);
        }
        return set;
    }
    // A wrapper whose node is gone reports DEFUNCT alone.
    if (!p->node) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    const a11y::StateSet states = p->node->accessible_states();
    for (State s : kStates)
        if (states.has(s)) atk_state_set_add_state(set, atk_state(s));
    // ATK also expects SENSITIVE for what can be used; it follows Enabled here, as it does in
    // state_changed.
    if (states.has(State::Enabled)) atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    return set;
}

AtkRelationSet* peer_ref_relation_set(AtkObject* object) {
    AtkRelationSet* set = atk_relation_set_new();
    Node* node = node_of(object);
    if (!node) return set;
    // A relation is added only when its target node exists.
    auto add = [set](AtkRelationType type, Node* target) {
        if (AtkObject* peer = peer_of(target))
            atk_relation_set_add_relation_by_type(set, type, peer);
    };
    add(ATK_RELATION_LABELLED_BY, node->accessible_labelled_by());
    add(ATK_RELATION_LABEL_FOR, node->accessible_label_for());
    return set;
}

void peer_finalize(GObject* object) {
    Peer* p = as_peer(object);
    g_free(p->name);
    g_free(p->description);
    g_free(p->key_binding);
    g_free(p->column_description);
    // The link object belongs to the peer. Its pointer back to this peer is not a reference, so
    // dropping the link here does not keep the peer alive.
    if (p->link) g_object_unref(p->link);
    // AtkObject's own: the class of the object may be one of our subtypes.
    G_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->finalize(object);
}

// --- AtkComponent -----------------------------------------------------------------------------

gfx::Rect window_bounds(Node* node) {
    // Walks up to the nearest node, this one included, whose parts include kWindow. It gives an
    // empty rectangle when there is none, which leaves window coordinates equal to desktop ones.
    for (Node* n = node; n; n = n->accessible_parent())
        if (n->accessible_parts() & a11y::kWindow) return n->accessible_bounds();
    return {};
}

void component_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                           AtkCoordType coords) {
    Node* node = node_of(component);
    gfx::Rect r = node ? node->accessible_bounds() : gfx::Rect{};
    // Example: a node at (120, 80) in a window at (100, 50) reports (20, 30) in window
    // coordinates. Sizes are never changed, and screen coordinates are the node's desktop bounds
    // as they are.
    if (node && coords == ATK_XY_WINDOW) {
        const gfx::Rect w = window_bounds(node);
        r.left -= w.left;
        r.top -= w.top;
    } else if (node && coords == ATK_XY_PARENT && node->accessible_parent()) {
        const gfx::Rect p = node->accessible_parent()->accessible_bounds();
        r.left -= p.left;
        r.top -= p.top;
    }
    if (x) *x = r.left;
    if (y) *y = r.top;
    if (width) *width = r.width;
    if (height) *height = r.height;
}

gboolean component_grab_focus(AtkComponent* component) {
    Node* node = node_of(component);
    if (!node) return FALSE;
    // The focus moves later, when the loop does the request; TRUE only says that the request was
    // queued.
    post(*node, a11y::RequestKind::GrabFocus);
    return TRUE;
}

AtkLayer component_get_layer(AtkComponent* component) {
    Node* node = node_of(component);
    // Windows are on the window layer, and everything else, including a gone node, is on the
    // widget layer.
    return node && (node->accessible_parts() & a11y::kWindow) ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void component_init(AtkComponentIface* iface) {
    iface->get_extents = component_get_extents;
    iface->grab_focus = component_grab_focus;
    iface->get_layer = component_get_layer;
}

// --- AtkText, AtkEditableText -----------------------------------------------------------------

std::u32string text_of(gpointer object) {
    Node* node = node_of(object);
    return node ? node->accessible_text() : std::u32string{};
}

gchar* utf8_dup(std::u32string_view text) {
    return g_strdup(base::utf8::encode(text).c_str());
}

gchar* text_get_text(AtkText* text, gint start, gint end) {
    const std::u32string t = text_of(text);
    const auto n = static_cast<gint>(t.size());
    // An end of -1, or one past the text, means the end of the text, and start is then pulled into
    // [0, end]. Example: "hello" with 3 and -1 gives "lo".
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, end);
    return utf8_dup(std::u32string_view(t).substr(start, end - start));
}

gunichar text_get_character_at_offset(AtkText* text, gint offset) {
    const std::u32string t = text_of(text);
    // 0 for an offset outside the text.
    return offset >= 0 && offset < static_cast<gint>(t.size()) ? t[offset] : 0;
}

gint text_get_character_count(AtkText* text) {
    return static_cast<gint>(text_of(text).size());
}

gint text_get_caret_offset(AtkText* text) {
    Node* node = node_of(text);
    return node ? node->accessible_caret() : 0;
}

bool is_word_char(char32_t c) {
    // Only blank, tab, comma and period end a word. Every other character, digits and other
    // punctuation included, belongs to one.
    return c != U' ' && c != U'\t' && c != U',' && c != U'.';
}

// The piece of text around an offset: a character, a word, or the whole line.
gchar* text_piece(const std::u32string& t, gint offset, AtkTextGranularity granularity, gint* start,
                  gint* end) {
    const auto n = static_cast<gint>(t.size());
    // Offsets out of range are clamped, so asking at or past the end gives an empty character, or
    // the last word for word granularity.
    offset = std::clamp(offset, 0, n);
    // Any granularity other than character and word (line, sentence, paragraph) gives the whole
    // text, which is one line.
    gint from = 0, to = n;
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        from = offset;
        to = std::min(offset + 1, n);
    } else if (granularity == ATK_TEXT_GRANULARITY_WORD) {
        // Example: in "one, two" at offset 1 the word runs from 0 to 3, and the separators take it
        // to 5, giving "one, ". At offset 4 (the blank) the piece is just " ", from 4 to 5.
        from = offset;
        while (from > 0 && is_word_char(t[from - 1])) --from;
        to = offset;
        while (to < n && is_word_char(t[to])) ++to;
        while (to < n && !is_word_char(t[to])) ++to;  // the blanks after it belong to it
    }
    if (start) *start = from;
    if (end) *end = to;
    return utf8_dup(std::u32string_view(t).substr(from, to - from));
}

gchar* text_get_string_at_offset(AtkText* text, gint offset, AtkTextGranularity granularity,
                                 gint* start, gint* end) {
    return text_piece(text_of(text), offset, granularity, start, end);
}

AtkTextGranularity granularity_of(AtkTextBoundary boundary) {
    // Word starts and word ends give the same piece, the word with the separators after it.
    // Sentence, line and any other boundaries give the whole text.
    switch (boundary) {
        case ATK_TEXT_BOUNDARY_CHAR:
            return ATK_TEXT_GRANULARITY_CHAR;
        case ATK_TEXT_BOUNDARY_WORD_START:
        case ATK_TEXT_BOUNDARY_WORD_END:
            return ATK_TEXT_GRANULARITY_WORD;
        default:
            return ATK_TEXT_GRANULARITY_LINE;
    }
}

gchar* text_get_text_at_offset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                               gint* end) {
    return text_piece(text_of(text), offset, granularity_of(boundary), start, end);
}

gint text_get_n_selections(AtkText* text) {
    Node* node = node_of(text);
    if (!node) return 0;
    const auto [from, to] = node->accessible_selection();
    // A node has at most one selection.
    return from != to ? 1 : 0;
}

gchar* text_get_selection(AtkText* text, gint index, gint* start, gint* end) {
    Node* node = node_of(text);
    const auto [from, to] = node ? node->accessible_selection() : std::pair{0, 0};
    // Any index but 0, or an empty selection, gives nullptr and the range 0..0.
    if (index != 0 || from == to) {
        if (start) *start = 0;
        if (end) *end = 0;
        return nullptr;
    }
    if (start) *start = from;
    if (end) *end = to;
    const std::u32string t = node->accessible_text();
    return utf8_dup(std::u32string_view(t).substr(from, to - from));
}

gboolean text_set_selection(AtkText* text, gint index, gint start, gint end) {
    Node* node = node_of(text);
    if (!node || index != 0) return FALSE;
    // Posted unchanged; the range is not checked here.
    post(*node, a11y::RequestKind::SetSelection, start, end);
    return TRUE;
}

gboolean text_add_selection(AtkText* text, gint start, gint end) {
    // With at most one selection, adding one replaces it.
    return text_set_selection(text, 0, start, end);
}

gboolean text_remove_selection(AtkText* text, gint index) {
    Node* node = node_of(text);
    if (!node || index != 0) return FALSE;
    // Posts a request for the caret at its current place, as RequestKind has no request that only
    // removes a selection.
    post(*node, a11y::RequestKind::SetCaret, node->accessible_caret());
    return TRUE;
}

gboolean text_set_caret_offset(AtkText* text, gint offset) {
    Node* node = node_of(text);
    if (!node) return FALSE;
    post(*node, a11y::RequestKind::SetCaret, offset);
    return TRUE;
}

void text_get_character_extents(AtkText* text, gint offset, gint* x, gint* y, gint* width,
                                gint* height, AtkCoordType coords) {
    Node* node = node_of(text);
    gfx::Rect r = node ? node->accessible_character_bounds(offset) : gfx::Rect{};
    // Only window coordinates are made relative; any other choice gets desktop coordinates.
    if (node && coords == ATK_XY_WINDOW) {
        const gfx::Rect w = window_bounds(node);
        r.left -= w.left;
        r.top -= w.top;
    }
    if (x) *x = r.left;
    if (y) *y = r.top;
    if (width) *width = r.width;
    if (height) *height = r.height;
}

void text_init(AtkTextIface* iface) {
    iface->get_text = text_get_text;
    iface->get_character_at_offset = text_get_character_at_offset;
    iface->get_character_count = text_get_character_count;
    iface->get_caret_offset = text_get_caret_offset;
    iface->get_string_at_offset = text_get_string_at_offset;
    iface->get_text_at_offset = text_get_text_at_offset;
    iface->get_n_selections = text_get_n_selections;
    iface->get_selection = text_get_selection;
    iface->set_selection = text_set_selection;
    iface->add_selection = text_add_selection;
    iface->remove_selection = text_remove_selection;
    iface->set_caret_offset = text_set_caret_offset;
    iface->get_character_extents = text_get_character_extents;
}

void editable_set_text_contents(AtkEditableText* text, const gchar* string) {
    // A null string is posted as an empty text.
    if (Node* node = node_of(text))
        post(*node, a11y::RequestKind::SetText, 0, 0, string ? string : "");
}

void editable_insert_text(AtkEditableText* text, const gchar* string, gint length, gint* position) {
    Node* node = node_of(text);
    if (!node || !string || !position) return;
    // A negative length means the string ends at its NUL; otherwise length counts bytes.
    std::string utf8 = length < 0 ? std::string(string) : std::string(string, length);
    // position is advanced past the text by its count of characters, not bytes: "né" is three
    // bytes and two characters, so it advances by 2.
    post(*node, a11y::RequestKind::InsertText, *position, 0, utf8);
    // Where the text will end, as far as can be told before the loop inserts it.
    *position += static_cast<gint>(base::utf8::decode(utf8).size());
}

void editable_delete_text(AtkEditableText* text, gint start, gint end) {
    if (Node* node = node_of(text)) post(*node, a11y::RequestKind::DeleteText, start, end);
}

void editable_init(AtkEditableTextIface* iface) {
    iface->set_text_contents = editable_set_text_contents;
    iface->insert_text = editable_insert_text;
    iface->delete_text = editable_delete_text;
}

// --- AtkAction --------------------------------------------------------------------------------

gint action_get_n_actions(AtkAction* action) {
    Node* node = node_of(action);
    return node ? node->accessible_action_count() : 0;
}

gboolean action_do_action(AtkAction* action, gint index) {
    Node* node = node_of(action);
    // The index is checked against the node's actions now, although the loop does the request
    // later.
    if (!node || index < 0 || index >= node->accessible_action_count()) return FALSE;
    post(*node, a11y::RequestKind::DoAction, index);
    return TRUE;
}

const gchar* action_get_name(AtkAction* action, gint index) {
    Node* node = node_of(action);
    if (!node) return nullptr;
    // The names are a few fixed words, kept once each.
    static std::map<std::string, std::string> names;
    const std::string name = node->accessible_action_name(index);
    // An action without a name gets nullptr, not an empty string.
    if (name.empty()) return nullptr;
    // std::map keeps its elements in place, so the returned pointer stays valid for the rest of
    // the process. try_emplace leaves an existing entry as it is.
    return names.try_emplace(name, name).first->second.c_str();
}

const gchar* action_get_keybinding(AtkAction* action, gint index) {
    Peer* p = as_peer(action);
    if (!p->node) return nullptr;
    // Kept in the peer's own slot, valid until the next key binding is asked of this object.
    return keep(p->key_binding, p->node->accessible_key_binding(index));
}

void action_init(AtkActionIface* iface) {
    iface->get_n_actions = action_get_n_actions;
    iface->do_action = action_do_action;
    iface->get_name = action_get_name;
    // The same words serve as the localized names.
    iface->get_localized_name = action_get_name;
    iface->get_keybinding = action_get_keybinding;
}

// --- AtkTable, AtkTableCell -------------------------------------------------------------------

AtkObject* table_ref_at(AtkTable* table, gint row, gint column) {
    Node* node = node_of(table);
    AtkObject* cell = node ? peer_of(node->accessible_cell(row, column)) : nullptr;
    // ref_at hands out a new reference.
    return cell ? ATK_OBJECT(g_object_ref(cell)) : nullptr;
}

gint table_get_n_rows(AtkTable* table) {
    Node* node = node_of(table);
    return node ? node->accessible_rows() : 0;
}

gint table_get_n_columns(AtkTable* table) {
    Node* node = node_of(table);
    return node ? node->accessible_columns() : 0;
}

// Children of a table: the column headers, then the cells row by row.
gint table_get_index_at(AtkTable* table, gint row, gint column) {
    // Example: with 3 columns, cell (0, 2) is child 5, and the headers are children 0 to 2 (row
    // -1).
    return (row + 1) * table_get_n_columns(table) + column;
}

gint table_get_row_at_index(AtkTable* table, gint index) {
    const gint columns = table_get_n_columns(table);
    // The inverse: index 5 with 3 columns is row 5 / 3 - 1 = 0, and a header's index gives row -1.
    // Both this and the column give -1 when there are no columns.
    return columns > 0 ? index / columns - 1 : -1;
}

gint table_get_column_at_index(AtkTable* table, gint index) {
    const gint columns = table_get_n_columns(table);
    return columns > 0 ? index % columns : -1;
}

AtkObject* table_get_column_header(AtkTable* table, gint column) {
    Node* node = node_of(table);
    // get_column_header returns no new reference, unlike ref_at.
    return node ? peer_of(node->accessible_column_header(column)) : nullptr;
}

const gchar* table_get_column_description(AtkTable* table, gint column) {
    Peer* p = as_peer(table);
    Node* header = p->node ? p->node->accessible_column_header(column) : nullptr;
    // A column's description is its header's name, or an empty text for a column without a header.
    return keep(p->column_description, header ? header->accessible_name() : std::string{});
}

gboolean table_is_row_selected(AtkTable* table, gint row) {
    Node* node = node_of(table);
    return node && node->accessible_row_selected(row);
}

gboolean table_is_selected(AtkTable* table, gint row, gint column) {
    // Selection goes by rows: every cell of a selected row counts as selected.
    return table_is_row_selected(table, row);
}

gint table_get_selected_rows(AtkTable* table, gint** selected) {
    if (selected) *selected = nullptr;
    const gint rows = table_get_n_rows(table);
    // Only the first selected row is reported, in an array of one that the caller frees. When no
    // row is selected the result is 0, and the array pointer stays nullptr.
    for (gint row = 0; row < rows; ++row) {
        if (!table_is_row_selected(table, row)) continue;
        if (selected) {
            *selected = g_new(gint, 1);
            (*selected)[0] = row;
        }
        return 1;
    }
    return 0;
}

void table_init(AtkTableIface* iface) {
    iface->ref_at = table_ref_at;
    iface->get_index_at = table_get_index_at;
    iface->get_column_at_index = table_get_column_at_index;
    iface->get_row_at_index = table_get_row_at_index;
    iface->get_n_columns = table_get_n_columns;
    iface->get_n_rows = table_get_n_rows;
    iface->get_column_header = table_get_column_header;
    iface->get_column_description = table_get_column_description;
    iface->is_row_selected = table_is_row_selected;
    iface->is_selected = table_is_selected;
    iface->get_selected_rows = table_get_selected_rows;
}

gboolean cell_get_position(AtkTableCell* cell, gint* row, gint* column) {
    Node* node = node_of(cell);
    if (!node) return FALSE;
    // For a node that is not a cell, the positions are the node's defaults, -1 unless it says
    // otherwise.
    if (row) *row = node->accessible_cell_row();
    if (column) *column = node->accessible_cell_column();
    return TRUE;
}

// Every cell spans one row and one column.
gint cell_span(AtkTableCell*) {
    return 1;
}

gboolean cell_get_row_column_span(AtkTableCell* cell, gint* row, gint* column, gint* row_span,
                                  gint* column_span) {
    if (row_span) *row_span = 1;
    if (column_span) *column_span = 1;
    return cell_get_position(cell, row, column);
}

AtkObject* cell_get_table(AtkTableCell* cell) {
    Node* node = node_of(cell);
    AtkObject* table = node ? peer_of(node->accessible_table()) : nullptr;
    // A new reference, as ATK expects from get_table.
    return table ? ATK_OBJECT(g_object_ref(table)) : nullptr;
}

GPtrArray* cell_get_column_header_cells(AtkTableCell* cell) {
    // The array holds its own references and drops them when it is freed.
    GPtrArray* headers = g_ptr_array_new_with_free_func(g_object_unref);
    Node* node = node_of(cell);
    Node* table = node ? node->accessible_table() : nullptr;
    // A header is looked up only for cells whose row is 0 or more.
    if (table && node->accessible_cell_row() >= 0)
        if (AtkObject* header =
                peer_of(table->accessible_column_header(node->accessible_cell_column())))
            g_ptr_array_add(headers, g_object_ref(header));
    return headers;
}

GPtrArray* cell_get_row_header_cells(AtkTableCell*) {
    // Rows have no headers, so the array is always empty.
    return g_ptr_array_new_with_free_func(g_object_unref);
}

void table_cell_init(AtkTableCellIface* iface) {
    iface->get_position = cell_get_position;
    iface->get_column_span = cell_span;
    iface->get_row_span = cell_span;
    iface->get_row_column_span = cell_get_row_column_span;
    iface->get_table = cell_get_table;
    iface->get_column_header_cells = cell_get_column_header_cells;
    iface->get_row_header_cells = cell_get_row_header_cells;
}

// --- AtkValue ---------------------------------------------------------------------------------

void set_double(GValue* value, double number) {
    // The GValue must not be initialized yet, as g_value_init requires.
    g_value_init(value, G_TYPE_DOUBLE);
    g_value_set_double(value, number);
}

void value_get_current(AtkValue* value, GValue* out) {
    Node* node = node_of(value);
    set_double(out, node ? node->accessible_value() : 0);
}

void value_get_maximum(AtkValue* value, GValue* out) {
    Node* node = node_of(value);
    set_double(out, node ? node->accessible_maximum() : 0);
}

void value_get_minimum(AtkValue* value, GValue* out) {
    Node* node = node_of(value);
    set_double(out, node ? node->accessible_minimum() : 0);
}

void value_get_value_and_text(AtkValue* value, gdouble* number, gchar** text) {
    Node* node = node_of(value);
    if (number) *number = node ? node->accessible_value() : 0;
    // There is no text form of the value.
    if (text) *text = nullptr;
}

AtkRange* value_get_range(AtkValue* value) {
    Node* node = node_of(value);
    // A range without a description; nullptr for a gone node.
    return node ? atk_range_new(node->accessible_minimum(), node->accessible_maximum(), nullptr)
                : nullptr;
}

gdouble value_get_increment(AtkValue*) {
    // The value moves in steps of 1.
    return 1;
}

void value_init(AtkValueIface* iface) {
    iface->get_current_value = value_get_current;
    iface->get_maximum_value = value_get_maximum;
    iface->get_minimum_value = value_get_minimum;
    iface->get_value_and_text = value_get_value_and_text;
    iface->get_range = value_get_range;
    iface->get_increment = value_get_increment;
}

// AtkWindow has no functions to fill. The interface is added for the window signals that
// AtkBridge::window emits.
void window_init(AtkWindowIface*) {}

// --- AtkHyperlinkImpl: a link's address ---------------------------------------------------------

struct Link {
    AtkHyperlink parent;
    AtkObject* owner;  // the link's own wrapper, which holds this object
};

struct LinkClass {
    AtkHyperlinkClass parent_class;
};

Node* link_node(AtkHyperlink* link) {
    // The link's node is the node of the wrapper that owns it, so the link follows that node's
    // life.
    return node_of(reinterpret_cast<Link*>(link)->owner);
}

gchar* link_get_uri(AtkHyperlink* link, gint index) {
    Node* node = link_node(link);
    // A new string that the caller frees; only anchor 0 exists.
    return index == 0 && node ? g_strdup(node->accessible_uri().c_str()) : nullptr;
}

AtkObject* link_get_object(AtkHyperlink* link, gint index) {
    // Only anchor 0 exists; it is the owning wrapper, handed back without a new reference.
    return index == 0 ? reinterpret_cast<Link*>(link)->owner : nullptr;
}

gint link_get_n_anchors(AtkHyperlink*) {
    return 1;
}

gboolean link_is_valid(AtkHyperlink* link) {
    // A link becomes invalid once its node is gone.
    return link_node(link) != nullptr;
}

gint link_get_end_index(AtkHyperlink* link) {
    Node* node = link_node(link);
    // The anchor covers the node's whole text, from 0 to its length in characters.
    return node ? static_cast<gint>(node->accessible_text().size()) : 0;
}

gint link_get_start_index(AtkHyperlink*) {
    return 0;
}

void link_class_init(gpointer klass, gpointer) {
    auto* link_class = ATK_HYPERLINK_CLASS(klass);
    link_class->get_uri = link_get_uri;
    link_class->get_object = link_get_object;
    link_class->get_n_anchors = link_get_n_anchors;
    link_class->is_valid = link_is_valid;
    link_class->get_end_index = link_get_end_index;
    link_class->get_start_index = link_get_start_index;
}

GType link_type() {
    // Registered once per process, on first use; a second registration of the same name would
    // fail.
    static GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(LinkClass);
        info.class_init = link_class_init;
        info.instance_size = sizeof(Link);
        return g_type_register_static(ATK_TYPE_HYPERLINK, "EterspisLink", &info, GTypeFlags{});
    }();
    return type;
}

AtkHyperlink* hyperlink_impl_get_hyperlink(AtkHyperlinkImpl* impl) {
    Peer* p = as_peer(impl);
    if (!p->link) {
        // Made on the first request and kept by the peer, which drops it in peer_finalize; each
        // caller gets its own reference.
        p->link = static_cast<AtkHyperlink*>(g_object_new(link_type(), nullptr));
        reinterpret_cast<Link*>(p->link)->owner = ATK_OBJECT(impl);
    }
    return ATK_HYPERLINK(g_object_ref(p->link));
}

void hyperlink_impl_init(AtkHyperlinkImplIface* iface) {
    iface->get_hyperlink = hyperlink_impl_get_hyperlink;
}

// --- types ------------------------------------------------------------------------------------

void peer_class_init(gpointer klass, gpointer) {
    // The base class's functions. The subtypes made by peer_type_for inherit them, since they set
    // no class_init of their own.
    auto* object_class = ATK_OBJECT_CLASS(klass);
    object_class->get_name = peer_get_name;
    object_class->get_description = peer_get_description;
    object_class->get_parent = peer_get_parent;
    object_class->get_n_children = peer_get_n_children;
    object_class->ref_child = peer_ref_child;
    object_class->get_index_in_parent = peer_get_index_in_parent;
    object_class->get_role = peer_get_role;
    object_class->ref_state_set = peer_ref_state_set;
    object_class->ref_relation_set = peer_ref_relation_set;
    G_OBJECT_CLASS(klass)->finalize = peer_finalize;
}

template <class Iface>
void add_interface(GType type, GType interface, void (*init)(Iface*)) {
    // GInterfaceInfo wants an untyped init function. The typed one travels as interface_data, and
    // a captureless lambda calls it with the cast interface. The unary plus turns the lambda into
    // a plain function pointer.
    const GInterfaceInfo info{
        reinterpret_cast<GInterfaceInitFunc>(+[](gpointer iface, gpointer data) {
            reinterpret_cast<void (*)(Iface*)>(data)(static_cast<Iface*>(iface));
        }),
        nullptr, reinterpret_cast<gpointer>(init)};
    g_type_add_interface_static(type, interface, &info);
}

GType peer_type() {
    static GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(PeerClass);
        info.class_init = peer_class_init;
        info.instance_size = sizeof(Peer);
        GType t =
            g_type_register_static(ATK_TYPE_OBJECT, "EterspisAccessible", &info, GTypeFlags{});
        // Every peer has AtkComponent, since all subtypes derive from this type.
        add_interface<AtkComponentIface>(t, ATK_TYPE_COMPONENT, component_init);
        return t;
    }();
    return type;
}

// One subtype per set of optional parts, with the interfaces they stand for.
GType peer_type_for(std::uint32_t parts) {
    // GType names must be unique, so each set of parts is registered once and then reused. For
    // example, parts kText | kEditableText (3) give "EterspisAccessible3".
    static std::map<std::uint32_t, GType> types;
    // A node with no optional parts gets the base type.
    if (parts == 0) return peer_type();
    if (auto it = types.find(parts); it != types.end()) return it->second;
    GTypeInfo info{};
    info.class_size = sizeof(PeerClass);
    info.instance_size = sizeof(Peer);
    const std::string name = "EterspisAccessible" + std::to_string(parts);
    GType t = g_type_register_static(peer_type(), name.c_str(), &info, GTypeFlags{});
    if (parts & a11y::kText) add_interface<AtkTextIface>(t, ATK_TYPE_TEXT, text_init);
    if (parts & a11y::kEditableText)
        add_interface<AtkEditableTextIface>(t, ATK_TYPE_EDITABLE_TEXT, editable_init);
    if (parts & a11y::kAction) add_interface<AtkActionIface>(t, ATK_TYPE_ACTION, action_init);
    if (parts & a11y::kTable) add_interface<AtkTableIface>(t, ATK_TYPE_TABLE, table_init);
    if (parts & a11y::kTableCell)
        add_interface<AtkTableCellIface>(t, ATK_TYPE_TABLE_CELL, table_cell_init);
    if (parts & a11y::kValue) add_interface<AtkValueIface>(t, ATK_TYPE_VALUE, value_init);
    if (parts & a11y::kWindow) add_interface<AtkWindowIface>(t, ATK_TYPE_WINDOW, window_init);
    if (parts & a11y::kLink)
        add_interface<AtkHyperlinkImplIface>(t, ATK_TYPE_HYPERLINK_IMPL, hyperlink_impl_init);
    types[parts] = t;
    return t;
}

AtkObject* peer_of(Node* node) {
    if (!node) return nullptr;
    if (node->peer) return static_cast<AtkObject*>(node->peer);
    auto* object =
        static_cast<AtkObject*>(g_object_new(peer_type_for(node->accessible_parts()), nullptr));
    as_peer(object)->node = node;
    // The node holds the first reference until it goes.
    node->peer = object;
    return object;
}

// --- the utility class: root, toolkit, key listeners ------------------------------------------

AtkObject* util_get_root() {
    // The root is wrapped on demand; nullptr before the bridge exists.
    return g_impl ? peer_of(g_impl->root) : nullptr;
}

const gchar* util_get_toolkit_name() {
    return "ETERSPIS";
}

const gchar* util_get_toolkit_version() {
    return "1";
}

guint util_add_key_event_listener(AtkKeySnoopFunc listener, gpointer data) {
    // 0 when there is no bridge, a number never given to a listener.
    if (!g_impl) return 0;
    const guint id = g_impl->next_listener++;
    g_impl->key_listeners[id] = {listener, data};
    return id;
}

void util_remove_key_event_listener(guint id) {
    // An unknown id, or none at all without a bridge, changes nothing.
    if (g_impl) g_impl->key_listeners.erase(id);
}

// --- the session bus --------------------------------------------------------------------------

bool is_socket(const std::string& path) {
    struct stat st {};
    // True only when the path exists and is a socket.
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A property of org.a11y.Status, false when it cannot be read.
bool a11y_status(GDBusConnection* bus, const char* property) {
    GError* error = nullptr;
    // NO_AUTO_START keeps the call from launching the accessibility bus service, and the call
    // waits one second at most.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.a11y.Status", property), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    // A value that is missing, or not a boolean, counts as false.
    const bool on = boxed && g_variant_is_of_type(boxed, G_VARIANT_TYPE_BOOLEAN) &&
                    g_variant_get_boolean(boxed);
    if (boxed) g_variant_unref(boxed);
    g_variant_unref(reply);
    return on;
}

}  // namespace

std::string session_bus_address() {
    // kNoSessionBus in the variable counts as no address, so the runtime directory's socket is
    // tried instead.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address && *address && std::strcmp(address, kNoSessionBus) != 0)
        return address;
    // The bus of a systemd user session, where the variable is not set.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string path = std::string(runtime) + "/bus";
        // Only a real socket is used; anything else at that path gives no address.
        if (is_socket(path)) return "unix:path=" + path;
    }
    return {};
}

bool AtkBridge::wanted() {
    // NO_AT_BRIDGE set to anything but an empty text or "0" turns the bridge off.
    if (const char* refused = std::getenv("NO_AT_BRIDGE");
        refused && *refused && std::strcmp(refused, "0") != 0)
        return false;
    const std::string address = session_bus_address();
    if (address.empty()) return false;
    GError* error = nullptr;
    // A private connection, closed below, so that the check leaves no connection behind.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    // Whoever turns assistive technology on starts the accessibility bus's keeper; without it
    // nothing listens, and asking would only start it for nothing.
    bool on = false;
    GVariant* owner = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.a11y.Bus"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    if (owner) {
        gboolean has_owner = FALSE;
        g_variant_get(owner, "(b)", &has_owner);
        g_variant_unref(owner);
        // The bus must have an owner, and either property being true is then enough.
        on =
            has_owner && (a11y_status(bus, "IsEnabled") || a11y_status(bus, "ScreenReaderEnabled"));
    }
    // Clears an error left by a failed NameHasOwner call, in which case on stays false.
    g_clear_error(&error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return on;
}

AtkBridge::AtkBridge(std::function<void(Event)> post) : impl_(std::make_unique<Impl>()) {
    impl_->post = std::move(post);
    // g_impl must be set before the hooks below can be called.
    g_impl = impl_.get();
    // The class reference is held for the bridge's life, so that the replaced functions stay in
    // place; the destructor drops it.
    impl_->util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    impl_->util->get_root = util_get_root;
    impl_->util->get_toolkit_name = util_get_toolkit_name;
    impl_->util->get_toolkit_version = util_get_toolkit_version;
    impl_->util->add_key_event_listener = util_add_key_event_listener;
    impl_->util->remove_key_event_listener = util_remove_key_event_listener;
    // The bridge hooks the signals of these by name: they must exist before it starts.
    for (GType t :
         {ATK_TYPE_OBJECT, ATK_TYPE_TEXT, ATK_TYPE_EDITABLE_TEXT, ATK_TYPE_ACTION, ATK_TYPE_TABLE,
          ATK_TYPE_TABLE_CELL, ATK_TYPE_VALUE, ATK_TYPE_WINDOW, ATK_TYPE_COMPONENT, peer_type()})
        g_type_ensure(t);
    // Installed last, so notices only arrive once the bridge is fully set up.
    a11y::set_layer(this);
}

AtkBridge::~AtkBridge() {
    // Removed first, so that nothing is told to the bridge while it shuts down.
    a11y::set_layer(nullptr);
    if (impl_->started) atk_bridge_adaptor_cleanup();
    if (impl_->notification) g_object_unref(impl_->notification);
    g_type_class_unref(impl_->util);
    // Cleared last; from then on the utility callbacks answer with nullptr and 0.
    g_impl = nullptr;
}

void AtkBridge::set_root(Node* root) {
    // A null root stops the bridge, and a later root starts it again.
    if (!root && impl_->started) {
        // The bridge says goodbye to the windows under the root it still asks for.
        atk_bridge_adaptor_cleanup();
        impl_->started = false;
    }
    // The root is set before the bridge starts, because starting may ask util_get_root for it.
    impl_->root = root;
    // atk_bridge_adaptor_init returns 0 on success. On failure started stays false, and the next
    // non-null root tries again.
    if (root && !impl_->started) {
        // Registers the application on the accessibility bus, answered from GLib's loop.
        impl_->started = atk_bridge_adaptor_init(nullptr, nullptr) == 0;
    }
}

bool AtkBridge::key_event(const RawKey& key) {
    // Without listeners the key is not consumed and no event is built.
    if (impl_->key_listeners.empty()) return false;
    AtkKeyEventStruct event{};
    event.type = key.press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    event.state = key.state;
    event.keyval = key.keysym;
    // A copy, because the event's string is not const.
    std::string text = key.text;
    event.length = static_cast<gint>(text.size());
    event.string = text.data();
    event.keycode = static_cast<guint16>(key.keycode);
    event.timestamp = key.time;
    // Every listener is called, even after one has consumed the key; the key counts as consumed
    // when any one did.
    bool consumed = false;
    // A listener may remove itself while called.
    const auto listeners = impl_->key_listeners;
    for (const auto& [id, listener] : listeners)
        if (listener.first(&event, listener.second)) consumed = true;
    return consumed;
}

void AtkBridge::wait(int fd, int timeout_ms) {
    GMainContext* context = g_main_context_default();
    // When the context belongs to another thread, only the application's descriptor is waited on.
    if (!g_main_context_acquire(context)) {
        pollfd one{fd, POLLIN, 0};
        ::poll(&one, 1, timeout_ms);
        return;
    }
    gint priority = 0;
    // True when a source is ready already, in which case the poll below must not wait.
    const bool ready = g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(8);
    gint glib_timeout = -1;
    gint n = 0;
    // g_main_context_query returns how many descriptors it needs. The array grows until they all
    // fit, and n is then the count it filled.
    while ((n = g_main_context_query(context, priority, &glib_timeout, fds.data(),
                                     static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size()))
        fds.resize(static_cast<std::size_t>(n));
    std::vector<pollfd> polled;
    for (gint i = 0; i < n; ++i)
        polled.push_back({fds[i].fd, static_cast<short>(fds[i].events), 0});
    // The application's descriptor goes last, so polled[i] matches fds[i] for every i below n.
    polled.push_back({fd, POLLIN, 0});
    int timeout = timeout_ms;
    // The poll waits for the shorter of the two timeouts, with -1 on either side meaning forever.
    // Example: 500 ms asked and GLib due in 20 ms gives a 20 ms wait.
    if (glib_timeout >= 0 && (timeout < 0 || glib_timeout < timeout)) timeout = glib_timeout;
    if (ready) timeout = 0;
    ::poll(polled.data(), polled.size(), timeout);
    // The results are copied back, so that GLib's check sees what happened to its own descriptors.
    for (gint i = 0; i < n; ++i) fds[i].revents = static_cast<gushort>(polled[i].revents);
    // GLib's sources are dispatched only when check says they are due, and the context is released
    // in either case.
    if (g_main_context_check(context, priority, fds.data(), n)) g_main_context_dispatch(context);
    g_main_context_release(context);
}

// Runs GLib's default context without blocking, for at most 64 iterations, stopping as soon as
// nothing is ready.
void AtkBridge::dispatch_pending() {
    // Bounded: a source that is always ready must not keep the window waiting.
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

// --- notices ----------------------------------------------------------------------------------

void AtkBridge::focus(Node& node) {
    AtkObject* peer = peer_of(&node);
    // The previous peer loses the focus first, so only one wrapper is told focused at a time.
    if (impl_->focused && impl_->focused != peer)
        atk_object_notify_state_change(impl_->focused, ATK_STATE_FOCUSED, FALSE);
    impl_->focused = peer;
    atk_object_notify_state_change(peer, ATK_STATE_FOCUSED, TRUE);
}

void AtkBridge::state_changed(Node& node, State state, bool on) {
    AtkObject* peer = peer_of(&node);
    atk_object_notify_state_change(peer, atk_state(state), on);
    // SENSITIVE changes with Enabled, matching what peer_ref_state_set reports.
    if (state == State::Enabled) atk_object_notify_state_change(peer, ATK_STATE_SENSITIVE, on);
}

void AtkBridge::name_changed(Node& node) {
    // The bridge reads the new name through peer_get_name when it sees this notice.
    g_object_notify(G_OBJECT(peer_of(&node)), "accessible-name");
}

void AtkBridge::text_inserted(Node& node, int offset, std::u32string_view text) {
    // The signal carries the offset and the length in characters, and the text in UTF-8.
    const std::string utf8 = base::utf8::encode(text);
    g_signal_emit_by_name(peer_of(&node), "text-insert", offset, static_cast<gint>(text.size()),
                          utf8.c_str());
}

void AtkBridge::text_removed(Node& node, int offset, std::u32string_view text) {
    const std::string utf8 = base::utf8::encode(text);
    g_signal_emit_by_name(peer_of(&node), "text-remove", offset, static_cast<gint>(text.size()),
                          utf8.c_str());
}

void AtkBridge::caret_moved(Node& node, int offset) {
    g_signal_emit_by_name(peer_of(&node), "text-caret-moved", offset);
}

void AtkBridge::text_selection_changed(Node& node) {
    g_signal_emit_by_name(peer_of(&node), "text-selection-changed");
}

void AtkBridge::active_descendant(Node& node, Node& cell) {
    // The cell is wrapped first, so the signal can carry its peer.
    AtkObject* peer = peer_of(&cell);
    g_signal_emit_by_name(peer_of(&node), "active-descendant-changed", peer);
    // The focus is on the cell now, for whoever follows the focus only.
    if (node.accessible_states().has(State::Focused)) {
        // This runs only while the table has the focus, and hands the focus over as focus does.
        if (impl_->focused && impl_->focused != peer)
            atk_object_notify_state_change(impl_->focused, ATK_STATE_FOCUSED, FALSE);
        impl_->focused = peer;
        atk_object_notify_state_change(peer, ATK_STATE_FOCUSED, TRUE);
    }
}

void AtkBridge::value_changed(Node& node) {
    AtkObject* peer = peer_of(&node);
    // Both the value-changed signal and the property notice go out.
    g_signal_emit_by_name(peer, "value-changed", node.accessible_value(), nullptr);
    g_object_notify(G_OBJECT(peer), "accessible-value");
}

void AtkBridge::children_changed(Node& node, Node& child, bool added) {
    AtkObject* child_peer = peer_of(&child);
    // A removed child is told with index -1. An added one is told with its place, looked up in its
    // parent now.
    const gint index = added ? child.accessible_index_in_parent() : -1;
    g_signal_emit_by_name(peer_of(&node),
                          added ? "children-changed::add" : "children-changed::remove", index,
                          child_peer);
}

void AtkBridge::window(Node& node, a11y::WindowEvent event) {
    static constexpr const char* kSignals[] = {"create", "activate", "deactivate", "destroy"};
    // Only window types carry these signals, so nodes without kWindow are left out.
    if (!(node.accessible_parts() & a11y::kWindow)) return;
    // kSignals follows the order of WindowEvent.
    g_signal_emit_by_name(peer_of(&node), kSignals[static_cast<int>(event)]);
}

void AtkBridge::announce(Node& source, std::string_view text) {
    // ATK has no announcement: a notification object is shown with the text, which screen
    // readers speak even away from the focus.
    Node* window = &source;
    // The nearest window ancestor becomes the announcement's parent, or the source itself when
    // there is none.
    while (window && !(window->accessible_parts() & a11y::kWindow))
        window = window->accessible_parent();
    // Made once and reused. It has no node, and it is marked as the announcement object below.
    if (!impl_->notification)
        impl_->notification = static_cast<AtkObject*>(g_object_new(peer_type(), nullptr));
    Peer* p = as_peer(impl_->notification);
    p->is_notification = TRUE;
    atk_object_set_parent(impl_->notification, peer_of(window ? window : &source));
    // An announcement that is showing is hidden first, so each new one is a fresh change to
    // Showing.
    if (p->showing) {
        p->showing = FALSE;
        atk_object_notify_state_change(impl_->notification, ATK_STATE_SHOWING, FALSE);
    }
    g_free(p->name);
    // The text is stored as given, without conversion.
    p->name = g_strndup(text.data(), text.size());
    g_object_notify(G_OBJECT(impl_->notification), "accessible-name");
    p->showing = TRUE;
    atk_object_notify_state_change(impl_->notification, ATK_STATE_SHOWING, TRUE);
}

void AtkBridge::destroyed(Node& node) {
    // Only nodes that were wrapped have anything to undo.
    if (!node.peer) return;
    auto* peer = static_cast<AtkObject*>(node.peer);
    node.peer = nullptr;
    // Both links are cut: the node forgets its wrapper, and the wrapper answers as defunct from
    // then on.
    as_peer(peer)->node = nullptr;
    // The focus and the announcement's parent must not keep pointing at a wrapper that the unref
    // below may free.
    if (impl_->focused == peer) impl_->focused = nullptr;
    if (impl_->notification && impl_->notification->accessible_parent == peer)
        atk_object_set_parent(impl_->notification, nullptr);
    // Whoever still holds the wrapper finds it defunct; nothing is emitted for it, since the
    // objects around it may be gone already (a window's controls go after the window).
    g_object_unref(peer);
}

}  // namespace platform
