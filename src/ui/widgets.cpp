#include "ui/widgets.h"

#include <err.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <gdk/gdkkeysyms.h>

#include "app/state.h"

// GTK 2 moves a horizontal scale towards its left end on the up keys; a
// level goes up with them here, as on the tray icon, and down with the
// down keys. Left and right keep GTK's meaning.
static void
on_level_move(GtkRange *range, GtkScrollType scroll, gpointer)
{
	GtkScrollType along;

	switch (scroll) {
	case GTK_SCROLL_STEP_UP:
		along = GTK_SCROLL_STEP_FORWARD;
		break;
	case GTK_SCROLL_STEP_DOWN:
		along = GTK_SCROLL_STEP_BACKWARD;
		break;
	case GTK_SCROLL_PAGE_UP:
		along = GTK_SCROLL_PAGE_FORWARD;
		break;
	case GTK_SCROLL_PAGE_DOWN:
		along = GTK_SCROLL_PAGE_BACKWARD;
		break;
	default:
		return;
	}
	g_signal_stop_emission_by_name(range, "move-slider");
	g_signal_emit_by_name(range, "move-slider", along);
}

// The wheel likewise: up raises the level, by two steps a notch as GTK
// moves a scale. Sideways scrolling keeps GTK's meaning.
static gboolean
on_level_scroll(GtkWidget *slider, GdkEventScroll *event, gpointer)
{
	GtkRange *range = GTK_RANGE(slider);
	double notch = 2 *
	    gtk_adjustment_get_step_increment(gtk_range_get_adjustment(range));

	if (event->direction == GDK_SCROLL_DOWN)
		notch = -notch;
	else if (event->direction != GDK_SCROLL_UP)
		return FALSE;
	gtk_range_set_value(range, gtk_range_get_value(range) + notch);
	return TRUE;
}

// The sliders' trough colour, the same in every window.
static const GdkColor *
trough_color()
{
	static GdkColor trough;
	static bool parsed;

	if (!parsed)
		parsed = gdk_color_parse("#ECECEC", &trough);
	return &trough;
}

void
set_accessible_name(GtkWidget *widget, const char *name)
{
	atk_object_set_name(gtk_widget_get_accessible(widget), name);
}

// The marks' texts, at 0 and at 100, and their hues on a light ground.
static const struct {
	double value;
	const char *text;
	GdkColor hue;
} level_marks[] = {
	{ 0, "Mute", { 0, 65535, 0, 0 } },
	{ 100, "Hight", { 0, 0, 0, 65535 } },
};

static gchar *
mark_markup(const char *text, const GdkColor &color)
{
	return g_markup_printf_escaped(
	    "<span color='#%02X%02X%02X' size='small'>%s</span>",
	    color.red >> 8, color.green >> 8, color.blue >> 8, text);
}

// The width of the mark at 100 as the slider draws it.
static gint
full_mark_width(GtkWidget *slider)
{
	PangoLayout *layout = gtk_widget_create_pango_layout(slider, NULL);
	gchar *markup = mark_markup(level_marks[1].text, level_marks[1].hue);
	PangoRectangle size;

	pango_layout_set_markup(layout, markup, -1);
	pango_layout_get_pixel_extents(layout, NULL, &size);
	g_free(markup);
	g_object_unref(layout);
	return size.width;
}

// How GTK keeps a mark's label apart from the scale's end.
static const gint mark_gap = 4;

// The room that a slider keeps beyond the trough for its mark at 100.
static const char mark_room[] = "tonvale-mark-room";

static void (*hscale_style_set)(GtkWidget *, GtkStyle *);
static void (*hscale_range_border)(GtkRange *, GtkBorder *);

// GTK centres a mark's label under its tick but keeps it inside the
// scale: a label wider than the room that the slider leaves beyond the
// tick at 100 is pushed off its tick, against the frame. The trough ends
// early enough for the label to stand centred, at any font. The room is
// measured when the font or the theme changes: GTK asks for the border
// at every redraw.
static void
level_style_set(GtkWidget *slider, GtkStyle *previous)
{
	gint slider_length, trough_border, focus_width, focus_padding, beyond;

	hscale_style_set(slider, previous);
	gtk_widget_style_get(slider, "slider-length", &slider_length,
	    "trough-border", &trough_border, "focus-line-width", &focus_width,
	    "focus-padding", &focus_padding, NULL);
	beyond = slider_length / 2 + trough_border + focus_width +
	    focus_padding;
	g_object_set_data(G_OBJECT(slider), mark_room,
	    GINT_TO_POINTER(
		MAX(0, full_mark_width(slider) / 2 + mark_gap - beyond)));
}

// GTK lays a slider out whenever its range or its value changes, and the
// scale measures its value's text for that. A slider gets the style of its
// window, with the font the user chose, only once that window is about to
// show, and GTK lays it out again then. Measured before, the text loads
// fonts that nothing shows, GTK's default one among them, at the slider's
// creation and at the first tick: a program idle in the tray needs none.
static void
level_range_border(GtkRange *range, GtkBorder *border)
{
	if (!gtk_widget_has_rc_style(GTK_WIDGET(range))) {
		*border = GtkBorder{ 0, 0, 0, 0 };
		return;
	}
	hscale_range_border(range, border);
	border->right += GPOINTER_TO_INT(
	    g_object_get_data(G_OBJECT(range), mark_room));
}

static void
init_level_scale_class(gpointer klass, gpointer)
{
	GtkWidgetClass *widget = GTK_WIDGET_CLASS(klass);
	GtkRangeClass *range = GTK_RANGE_CLASS(klass);

	hscale_style_set = widget->style_set;
	widget->style_set = level_style_set;
	hscale_range_border = range->get_range_border;
	range->get_range_border = level_range_border;
}

// A horizontal scale that makes room for its marks' labels.
static GType
level_scale_type()
{
	static GType type;

	if (type == 0)
		type = g_type_register_static_simple(GTK_TYPE_HSCALE,
		    "TonvaleLevelScale", sizeof(GtkHScaleClass),
		    init_level_scale_class, sizeof(GtkHScale), NULL,
		    (GTypeFlags)0);
	return type;
}

// The share of light in one sRGB channel, undoing its gamma.
static double
linear(guint16 channel)
{
	double c = channel / 65535.0;

	return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}

static double
luminance(const GdkColor &color)
{
	return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) +
	    0.0722 * linear(color.blue);
}

// (L1 + 0.05) / (L2 + 0.05) of the lighter and the darker colour's
// relative luminance.
static double
contrast(const GdkColor &one, const GdkColor &other)
{
	double a = luminance(one), b = luminance(other);

	return (MAX(a, b) + 0.05) / (MIN(a, b) + 0.05);
}

// Black or white, whichever has the higher contrast with the colour.
static GdkColor
text_color_on(const GdkColor &background)
{
	const GdkColor black = { 0, 0, 0, 0 };
	const GdkColor white = { 0, 65535, 65535, 65535 };

	return contrast(black, background) >= contrast(white, background) ?
	    black :
	    white;
}

static guint16
blend(guint16 from, guint16 to, double share)
{
	return (guint16)lround(from + (to - from) * share);
}

// The contrast that a mark's small text needs at least: more would take
// the hue out of it on a mid grey.
static const double mark_contrast = 3.0;

// The hue, mixed with as little of the text colour as gives it enough
// contrast with the ground: lighter on a dark ground, darker on a light
// one, so that a red mark stays red-ish and a blue one blue-ish.
static GdkColor
mark_color_on(const GdkColor &background, const GdkColor &hue)
{
	GdkColor text = text_color_on(background), mixed = hue;

	for (int tenths = 1;
	     tenths <= 10 && contrast(mixed, background) < mark_contrast;
	     tenths++)
		mixed = GdkColor{ 0, blend(hue.red, text.red, tenths / 10.0),
			blend(hue.green, text.green, tenths / 10.0),
			blend(hue.blue, text.blue, tenths / 10.0) };
	return mixed;
}

// Marks at 0 and 100 in colours that stand out on the background.
static void
mark_ends(GtkScale *scale, const GdkColor &background)
{
	gtk_scale_clear_marks(scale);
	for (const auto &mark : level_marks) {
		gchar *markup =
		    mark_markup(mark.text, mark_color_on(background, mark.hue));

		gtk_scale_add_mark(scale, mark.value, GTK_POS_BOTTOM, markup);
		g_free(markup);
	}
}

// The frame around a slider shows its name, but GTK tells a screen reader
// nothing of a frame's label for the widget inside it. A right-to-left
// locale would turn the scale round, 0 at the right, with both marks drawn
// at the left end: a level runs from left to right in every locale, as on
// most desktops.
GtkWidget *
new_level_slider()
{
	GtkWidget *slider = GTK_WIDGET(g_object_new(level_scale_type(),
	    "adjustment", gtk_adjustment_new(0, 0, 100, 1, 10, 0), NULL));
	GtkScale *scale = GTK_SCALE(slider);

	gtk_widget_set_direction(slider, GTK_TEXT_DIR_LTR);
	gtk_scale_set_digits(scale, 0);
	gtk_widget_modify_bg(slider, GTK_STATE_ACTIVE, trough_color());
	mark_ends(scale, settings.color);
	gtk_range_set_update_policy(GTK_RANGE(slider), GTK_UPDATE_CONTINUOUS);
	gtk_scale_set_value_pos(scale, GTK_POS_LEFT);
	g_signal_connect(slider, "move-slider", G_CALLBACK(on_level_move),
	    NULL);
	g_signal_connect(slider, "scroll-event", G_CALLBACK(on_level_scroll),
	    NULL);
	return slider;
}

void
show_on_slider(GtkWidget *slider, GCallback handler, int level)
{
	const GSignalMatchType by_handler = G_SIGNAL_MATCH_FUNC;

	g_signal_handlers_block_matched(slider, by_handler, 0, 0, NULL,
	    (gpointer)handler, NULL);
	gtk_range_set_value(GTK_RANGE(slider), level);
	g_signal_handlers_unblock_matched(slider, by_handler, 0, 0, NULL,
	    (gpointer)handler, NULL);
}

// Every PNG file ends with this chunk.
static const char png_end[] = "\0\0\0\0IEND\xae\x42\x60\x82";

// The bytes of a PNG file decoded, or NULL with the reason in error. The
// loader takes a file cut short after its first rows for a whole picture,
// with the rest of its pixels unset.
static GdkPixbuf *
decode_png(const gchar *bytes, gsize size, GError **error)
{
	const gsize end_size = sizeof png_end - 1;
	GdkPixbufLoader *loader;
	GdkPixbuf *pixbuf = NULL;

	if (size < end_size ||
	    memcmp(bytes + size - end_size, png_end, end_size) != 0) {
		g_set_error_literal(error, GDK_PIXBUF_ERROR,
		    GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "not a whole PNG file");
		return NULL;
	}
	loader = gdk_pixbuf_loader_new_with_type("png", error);
	if (loader == NULL)
		return NULL;
	if (!gdk_pixbuf_loader_write(loader, (const guchar *)bytes, size,
		error))
		gdk_pixbuf_loader_close(loader, NULL);
	else if (gdk_pixbuf_loader_close(loader, error)) {
		pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
		if (pixbuf != NULL)
			g_object_ref(pixbuf);
		else
			g_set_error_literal(error, GDK_PIXBUF_ERROR,
			    GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "no picture in it");
	}
	g_object_unref(loader);
	return pixbuf;
}

// Every picture the program shows is a PNG file it installs. Read by a
// loader told so, a file's type is not guessed from its contents: that
// guess takes GIO's type data, and costs more than the decoding.
static GdkPixbuf *
read_png(const char *file, GError **error)
{
	gchar *bytes;
	gsize size;
	GdkPixbuf *pixbuf;

	if (!g_file_get_contents(file, &bytes, &size, error))
		return NULL;
	pixbuf = decode_png(bytes, size, error);
	g_free(bytes);
	if (pixbuf == NULL)
		g_prefix_error(error, "%s: ", file);
	return pixbuf;
}

// The picture files that could not be loaded, each reported once.
static GHashTable *unloadable_pictures;

GdkPixbuf *
load_picture(const char *file)
{
	GError *error = NULL;
	GdkPixbuf *pixbuf = read_png(file, &error);

	if (pixbuf != NULL)
		return pixbuf;
	if (unloadable_pictures == NULL)
		unloadable_pictures = g_hash_table_new_full(g_str_hash,
		    g_str_equal, g_free, NULL);
	if (!g_hash_table_lookup_extended(unloadable_pictures, file, NULL,
		NULL)) {
		g_hash_table_add(unloadable_pictures, g_strdup(file));
		warnx("%s", error->message);
	}
	g_error_free(error);
	return NULL;
}

void
forget_unloadable_pictures()
{
	if (unloadable_pictures != NULL)
		g_hash_table_remove_all(unloadable_pictures);
}

void
show_picture(GtkWidget *image, const char *file)
{
	GdkPixbuf *pixbuf = load_picture(file);

	if (pixbuf == NULL) {
		gtk_image_set_from_stock(GTK_IMAGE(image),
		    GTK_STOCK_MISSING_IMAGE, GTK_ICON_SIZE_BUTTON);
		return;
	}
	gtk_image_set_from_pixbuf(GTK_IMAGE(image), pixbuf);
	g_object_unref(pixbuf);
}

GtkWidget *
new_picture(const char *file, int pixel_size)
{
	GtkWidget *image = gtk_image_new();

	show_picture(image, file);
	gtk_image_set_pixel_size(GTK_IMAGE(image), pixel_size);
	return image;
}

GtkWidget *
new_window(const char *title, guint border, gint width, gint height)
{
	GtkWidget *widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	GtkWindow *window = GTK_WINDOW(widget);

	gtk_window_set_title(window, title);
	gtk_container_set_border_width(GTK_CONTAINER(window), border);
	gtk_window_set_resizable(window, FALSE);
	gtk_widget_set_size_request(widget, width, height);
	gtk_window_set_position(window, GTK_WIN_POS_CENTER);
	gtk_widget_modify_bg(widget, GTK_STATE_NORMAL, &settings.color);
	return widget;
}

// Escape sends the window the delete event that the window manager's close
// sends, so that both do the same.
static gboolean
on_escape_key(GtkWidget *widget, GdkEventKey *event, gpointer)
{
	GdkEvent *close;

	if (event->keyval != GDK_KEY_Escape)
		return FALSE;
	close = gdk_event_new(GDK_DELETE);
	close->any.window = GDK_WINDOW(
	    g_object_ref(gtk_widget_get_window(widget)));
	close->any.send_event = TRUE;
	gtk_main_do_event(close);
	gdk_event_free(close);
	return TRUE;
}

void
close_on_escape(GtkWidget *window)
{
	g_signal_connect(window, "key-press-event", G_CALLBACK(on_escape_key),
	    NULL);
}

// Containers whose children lie on the window's colour: those that draw
// no background of their own, and a scrolled window, whose viewport is to
// be given the window's colour. Buttons, notebooks, entries and the like
// paint theirs in the theme's colours, and their text keeps the theme's.
static bool
lies_flat(GtkWidget *widget)
{
	return GTK_IS_TABLE(widget) || GTK_IS_BOX(widget) ||
	    GTK_IS_FIXED(widget) || GTK_IS_ALIGNMENT(widget) ||
	    GTK_IS_FRAME(widget) || GTK_IS_CHECK_BUTTON(widget) ||
	    GTK_IS_SCROLLED_WINDOW(widget) || GTK_IS_VIEWPORT(widget);
}

static void
paint_text_of(GtkWidget *widget, gpointer color)
{
	// A scale draws its value in its own text colour; its marks carry
	// theirs in their markup.
	if (GTK_IS_LABEL(widget) || GTK_IS_SCALE(widget))
		gtk_widget_modify_fg(widget, GTK_STATE_NORMAL,
		    (const GdkColor *)color);
	if (GTK_IS_SCALE(widget))
		mark_ends(GTK_SCALE(widget), settings.color);
	if (lies_flat(widget))
		gtk_container_forall(GTK_CONTAINER(widget), paint_text_of,
		    color);
}

void
paint_text(GtkWidget *window)
{
	GdkColor color = text_color_on(settings.color);

	gtk_container_forall(GTK_CONTAINER(window), paint_text_of, &color);
}

void
fit_child(GtkWidget *window)
{
	GtkWidget *child = gtk_bin_get_child(GTK_BIN(window));
	GtkRequisition need;
	gint width, height, border;

	// Hidden widgets ask for no room; the window shows them all anyway.
	gtk_widget_show_all(child);
	gtk_widget_get_size_request(window, &width, &height);
	gtk_widget_size_request(child, &need);
	border = 2 *
	    (gint)gtk_container_get_border_width(GTK_CONTAINER(window));
	if (need.width > width)
		width = need.width + border;
	if (need.height > height)
		height = need.height + border;
	gtk_widget_set_size_request(window, width, height);
}

void
describe_level(char *text, size_t size, const char *channel, int level)
{
	if (level == 0)
		snprintf(text, size, "%s muted", channel);
	else
		snprintf(text, size, "%s %d%%", channel, level);
}

void
apply_font(const char *font_name)
{
	g_object_set(gtk_settings_get_default(), "gtk-font-name", font_name,
	    NULL);
}

// An open Mixer window keeps its colour until it is opened again.
void
restyle_windows()
{
	if (settings_window != NULL)
		gtk_widget_modify_bg(settings_window, GTK_STATE_NORMAL,
		    &settings.color);
	gtk_widget_modify_bg(popup_window, GTK_STATE_NORMAL, &settings.color);
	paint_text(popup_window);
	if (osd_window != NULL) {
		gtk_widget_modify_bg(osd_window, GTK_STATE_NORMAL,
		    &settings.color);
		paint_text(osd_window);
	}
	apply_font(settings.font);
}
