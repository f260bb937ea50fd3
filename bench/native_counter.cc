// The floor for the start-up benchmark (bench/startup.mjs): the same counter
// as a native GTK 3 window, with no web engine. 600 × 600, the heading with the
// icon and the name, six rows of note, count field, line value and ×, the total
// (the prompt while it is empty) with its ×, the footer; the sums follow every
// edit. Drawn with GTK's own widgets and a style sheet in the page's colours.
//   native_counter UI-DIR

#include <gtk/gtk.h>

#include <array>
#include <cmath>
#include <string>

namespace {

// The length of this array sizes the arrays in Counter and bounds the loops that build and sum the
// rows, so adding a note adds a row. The order here is the order on screen.
constexpr std::array<int, 6> kNotes = {5000, 1000, 500, 100, 50, 20};
constexpr char kPrompt[] = "Enter number of notes you have for each denomination.";

// The class names here must match those passed to styled(). The "empty" class comes and goes in
// update().
constexpr char kStyle[] = R"(
window { background-color: #fff; }
.heading, .footer { background-color: #483c32; }
.heading label, .footer label { color: rgb(224, 195, 65); }
.heading label { font-weight: bold; font-size: 20px; }
.footer .links { color: rgb(42, 186, 102); font-size: 13px; }
.row { border: 1px solid #ccd1d9; border-radius: 6px; }
.note { background-color: #e6e9ed; font-weight: bold; font-size: 18px; padding: 0 12px; color: #3c3b3d; }
.row entry { border: 0; border-radius: 0; box-shadow: none; font-size: 18px; }
.line { background-color: #f6f7f8; }
.row button, .total button { border: 0; border-radius: 0; background: none; box-shadow: none; color: #d8334a; }
.total { border-radius: 8px; background-color: #f6bb42; padding: 0 9px; }
.total label { color: #463c32; font-weight: bold; font-size: 40px; }
.total.empty { background-color: rgba(93, 156, 236, 0.8); }
.total.empty label { color: #3c3b3d; font-weight: normal; font-style: italic; font-size: 16px; }
)";

// Borrowed pointers to widgets that their containers own. row() and total() fill them in, and
// update() needs all of them set.
struct Counter {
  std::array<GtkEntry*, kNotes.size()> counts{};
  std::array<GtkLabel*, kNotes.size()> lines{};
  GtkWidget* total = nullptr;
  GtkLabel* totalText = nullptr;
  GtkWidget* clearAll = nullptr;
};

// "රු" and the amount's whole rupees in groups of three; empty below 1.
std::string rupees(double amount) {
  // The finite test is needed beside the comparison: NaN < 1 is false, so NaN would otherwise go
  // on to the conversion.
  if (!std::isfinite(amount) || amount < 1) return "";
  const std::string digits = std::to_string(static_cast<long long>(std::floor(amount)));
  std::string shown = "රු";
  for (std::size_t i = 0; i < digits.size(); i++) {
    // A comma goes in where the digits still to come are a multiple of three. For 1234567 that is
    // at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The i > 0 test keeps 500 from
    // starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) shown += ',';
    shown += digits[i];
  }
  return shown;
}

double countOf(GtkEntry* entry) {
  const char* text = gtk_entry_get_text(entry);
  char* end = nullptr;
  const double count = g_ascii_strtod(text, &end);
  // The whole text must parse as a positive number, or the count is 0: an empty field leaves end
  // at text, and "12x" stops before the terminator. Fractions and exponents pass, so "2.5" is 2.5
  // and "1e3" is 1000.
  return end != text && *end == '\0' && std::isfinite(count) && count > 0 ? count : 0;
}

// Recomputes every line and the total from the entries' text, so no running sum can drift from
// what the fields show.
void update(Counter& counter) {
  double total = 0;
  for (std::size_t i = 0; i < kNotes.size(); i++) {
    const double line = countOf(counter.counts[i]) * kNotes[i];
    // Adds the unrounded value. Counts of 0.01 fifties and 0.03 twenties give 0.5 and 0.6: both
    // lines stay blank, yet the total of 1.1 shows as 1.
    total += line;
    gtk_label_set_text(counter.lines[i], rupees(line).c_str());
  }
  const std::string shown = rupees(total);
  gtk_label_set_text(counter.totalText, shown.empty() ? kPrompt : shown.c_str());
  GtkStyleContext* style = gtk_widget_get_style_context(counter.total);
  if (shown.empty()) {
    gtk_style_context_add_class(style, "empty");
  } else {
    gtk_style_context_remove_class(style, "empty");
  }
  gtk_label_set_xalign(counter.totalText, shown.empty() ? 0.5f : 1.0f);
  gtk_widget_set_visible(counter.clearAll, !shown.empty());
}

// Returns the widget it was given, so that a constructor call can be wrapped in place.
GtkWidget* styled(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
  return widget;
}

GtkWidget* heading(const std::string& uiDir) {
  GtkWidget* bar = styled(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16), "heading");
  gtk_widget_set_size_request(bar, -1, 56);
  GtkWidget* brand = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_widget_set_halign(brand, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(brand, TRUE);
  const std::string icon = uiDir + "/img/icons/icon.png";
  // An icon that cannot be loaded gives null, and the heading then shows the name alone.
  if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(icon.c_str(), 32, 32, nullptr)) {
    gtk_box_pack_start(GTK_BOX(brand), gtk_image_new_from_pixbuf(pixbuf), FALSE, FALSE, 0);
    // The image holds its own reference to the pixbuf.
    g_object_unref(pixbuf);
  }
  gtk_box_pack_start(GTK_BOX(brand), gtk_label_new("සෙව්රින්"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar), brand, TRUE, TRUE, 0);
  return bar;
}

GtkWidget* row(Counter& counter, std::size_t i) {
  GtkWidget* box = styled(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0), "row");
  gtk_widget_set_size_request(box, -1, 46);
  GtkWidget* note = styled(gtk_label_new(rupees(kNotes[i]).c_str()), "note");
  gtk_label_set_xalign(GTK_LABEL(note), 1.0f);
  gtk_widget_set_size_request(note, 150, -1);
  GtkWidget* count = gtk_entry_new();
  // Set before "changed" is connected: a handler run now would reach update() while the later rows
  // and the total are still null.
  gtk_entry_set_text(GTK_ENTRY(count), "0");
  gtk_entry_set_alignment(GTK_ENTRY(count), 1.0f);
  // Only a hint to input methods. Other characters can still be typed, which is why countOf()
  // checks the text.
  gtk_entry_set_input_purpose(GTK_ENTRY(count), GTK_INPUT_PURPOSE_DIGITS);
  gtk_entry_set_width_chars(GTK_ENTRY(count), 6);
  gtk_widget_set_size_request(count, 100, -1);
  GtkWidget* line = styled(gtk_label_new(""), "line");
  gtk_label_set_xalign(GTK_LABEL(line), 1.0f);
  GtkWidget* clear = gtk_button_new_with_label("×");
  gtk_widget_set_size_request(clear, 50, -1);
  // Keeps Tab moving from one count field to the next.
  gtk_widget_set_can_focus(clear, FALSE);
  counter.counts[i] = GTK_ENTRY(count);
  counter.lines[i] = GTK_LABEL(line);
  // The swapped connection passes &counter as the first argument, so the counter must outlive the
  // entry.
  g_signal_connect_swapped(count, "changed", G_CALLBACK(+[](Counter* c) { update(*c); }), &counter);
  // Resetting the text fires "changed", which brings the sums up to date.
  g_signal_connect_swapped(clear, "clicked", G_CALLBACK(+[](GtkEntry* entry) { gtk_entry_set_text(entry, "0"); }),
                           count);
  gtk_box_pack_start(GTK_BOX(box), note, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), count, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), line, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), clear, FALSE, FALSE, 0);
  return box;
}

GtkWidget* total(Counter& counter) {
  GtkWidget* panel = styled(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16), "total");
  gtk_widget_set_size_request(panel, -1, 80);
  GtkWidget* text = gtk_label_new(kPrompt);
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  GtkWidget* clear = gtk_button_new_with_label("×");
  gtk_widget_set_can_focus(clear, FALSE);
  g_signal_connect_swapped(clear, "clicked", G_CALLBACK(+[](Counter* c) {
                             // Each field that changes runs update() by itself. With one 500 and
                             // one 20, the total goes from 520 to 20 and then to the prompt, which
                             // hides this button.
                             for (GtkEntry* entry : c->counts) gtk_entry_set_text(entry, "0");
                           }),
                           &counter);
  // Without this, gtk_widget_show_all() in main would reveal the button that update() has just
  // hidden.
  gtk_widget_set_no_show_all(clear, TRUE);
  gtk_box_pack_start(GTK_BOX(panel), text, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(panel), clear, FALSE, FALSE, 0);
  counter.total = panel;
  counter.totalText = GTK_LABEL(text);
  counter.clearAll = clear;
  return panel;
}

GtkWidget* footer() {
  GtkWidget* box = styled(gtk_box_new(GTK_ORIENTATION_VERTICAL, 2), "footer");
  gtk_widget_set_size_request(box, -1, 56);
  GtkWidget* name = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(name), "<b>Zevrin - v2.2.0</b>");
  GtkWidget* notice = styled(gtk_label_new("© 2026 Zevrin developers · MIT License · Source"), "links");
  gtk_widget_set_valign(box, GTK_ALIGN_END);
  // Expanding without filling shares the spare height around the labels.
  gtk_box_pack_start(GTK_BOX(box), name, TRUE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), notice, TRUE, FALSE, 0);
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: native_counter UI-DIR\n");
    return 2;
  }
  gtk_init(nullptr, nullptr);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
  // Needs the default screen, which exists only once gtk_init() has opened the display.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen keeps its own reference to the provider.
  g_object_unref(css);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "සෙව්රින්");
  gtk_window_set_default_size(GTK_WINDOW(window), 600, 600);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // Static because the signal handlers keep its address.
  static Counter counter;
  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // A window that cannot be resized takes its size from its content's request, so this is what
  // makes it 600 × 600.
  gtk_widget_set_size_request(page, 600, 600);
  GtkWidget* main = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_start(main, 42);
  gtk_widget_set_margin_end(main, 42);
  gtk_widget_set_margin_top(main, 18);
  for (std::size_t i = 0; i < kNotes.size(); i++) gtk_box_pack_start(GTK_BOX(main), row(counter, i), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(main), total(counter), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), heading(argv[1]), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), main, FALSE, FALSE, 0);
  // Packed from the end, so the footer sits at the bottom edge whatever space the rows leave.
  gtk_box_pack_end(GTK_BOX(page), footer(), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), page);
  // Must follow the building of all rows and the total. It sets the prompt, its style and the
  // hidden button before anything is shown.
  update(counter);
  gtk_widget_grab_focus(GTK_WIDGET(counter.counts[0]));
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
