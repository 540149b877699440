// The yardstick of the benchmark: the least tray program that does the work
// Tonvale must do while idle.  It has the same windows, built and left
// hidden, and the same one-second poll of the mixer, opened, asked for its
// masks and read channel by channel up to the one wanted, then closed, once
// for "vol" and once for "pcm".  It also does the two things Tonvale does
// on the X server at start-up, each the cheapest way: it claims the display
// with a selection, and grabs the three volume keys on the root window.
// Whatever Tonvale spends beyond this, per tick or at start-up, is its own.
#include <sys/ioctl.h>
#include <sys/soundcard.h>

#include <err.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

// GTK+ 2 headers use GLib types that newer GLib marks deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <gtk/gtk.h>
#pragma GCC diagnostic pop
#include <gdk/gdkx.h>

static const char *const channel_names[SOUND_MIXER_NRDEVICES] =
    SOUND_DEVICE_NAMES;

static GtkWidget *popup, *vol_scale, *pcm_scale;
static int vol = -1, pcm = -1;

static void
read_masks(int fd, int *devmask)
{
	int recmask, recsrc;

	if (ioctl(fd, SOUND_MIXER_READ_DEVMASK, devmask) == -1)
		err(1, "SOUND_MIXER_READ_DEVMASK");
	if (ioctl(fd, SOUND_MIXER_READ_RECMASK, &recmask) == -1)
		err(1, "SOUND_MIXER_READ_RECMASK");
	if (ioctl(fd, SOUND_MIXER_READ_RECSRC, &recsrc) == -1)
		err(1, "SOUND_MIXER_READ_RECSRC");
}

// Every present channel up to the named one is read, as Tonvale does.
static int
read_level(const char *name)
{
	int fd, devmask, word, level = 0;

	if ((fd = open("/dev/mixer", O_RDWR)) == -1)
		err(1, "/dev/mixer");
	read_masks(fd, &devmask);
	for (int i = 0; i < SOUND_MIXER_NRDEVICES; i++) {
		if ((devmask & 1 << i) == 0)
			continue;
		if (ioctl(fd, MIXER_READ(i), &word) == -1) {
			warn("MIXER_READ");
			continue;
		}
		if (strcmp(channel_names[i], name) == 0) {
			level = word & 0x7f;
			break;
		}
	}
	close(fd);
	return level;
}

static gboolean
on_tick(gpointer)
{
	int new_vol = read_level("vol"), new_pcm = read_level("pcm");

	if (new_vol == vol && new_pcm == pcm)
		return TRUE;
	vol = new_vol;
	pcm = new_pcm;
	gtk_range_set_value(GTK_RANGE(vol_scale), vol);
	gtk_range_set_value(GTK_RANGE(pcm_scale), pcm);
	return TRUE;
}

// Tonvale's claim: a selection that one window of the running program owns,
// looked at and taken under a server grab.  A bare X window owns it here:
// nothing of GTK's is needed for a claim that is never asked about.
static bool
claim_display(Display *display)
{
	Atom selection = XInternAtom(display, "_TONVALE_RUNNING", False);
	bool unclaimed;

	XGrabServer(display);
	unclaimed = XGetSelectionOwner(display, selection) == None;
	if (unclaimed)
		XSetSelectionOwner(display, selection,
		    XCreateSimpleWindow(display, DefaultRootWindow(display), 0,
			0, 1, 1, 0, 0, 0),
		    CurrentTime);
	XUngrabServer(display);
	return unclaimed;
}

static GdkFilterReturn
on_root_event(GdkXEvent *xevent, GdkEvent *, gpointer)
{
	XEvent *event = static_cast<XEvent *>(xevent);

	if (event->type != KeyPress)
		return GDK_FILTER_CONTINUE;
	return GDK_FILTER_REMOVE;
}

// The keys Tonvale binds, grabbed on the root window with and without the
// lock modifiers (Caps Lock, and Num Lock on Mod2, where X servers put it),
// as a grab for a key alone would miss the key pressed with a lock on.
// The grabs go out with the next request that waits for an answer.
static void
grab_volume_keys(Display *display)
{
	static const char *const names[] = { "XF86AudioRaiseVolume",
		"XF86AudioLowerVolume", "XF86AudioMute" };
	static const unsigned int locks[] = { 0, LockMask, Mod2Mask,
		LockMask | Mod2Mask };
	Window root = DefaultRootWindow(display);

	for (const char *name : names) {
		KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));

		if (code == 0)
			continue;
		for (unsigned int lock : locks)
			XGrabKey(display, code, lock, root, False,
			    GrabModeAsync, GrabModeAsync);
	}
	gdk_window_add_filter(gdk_get_default_root_window(), on_root_event,
	    NULL);
}

static void
on_view(GtkMenuItem *, gpointer)
{
	gtk_widget_show_all(popup);
}

static void
on_popup_menu(GtkStatusIcon *icon, guint button, guint time, gpointer menu)
{
	gtk_menu_popup(GTK_MENU(menu), NULL, NULL,
	    gtk_status_icon_position_menu, icon, button, time);
}

static void
build_popup()
{
	GtkWidget *box = gtk_vbox_new(FALSE, 5);

	popup = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	gtk_window_set_decorated(GTK_WINDOW(popup), FALSE);
	vol_scale = gtk_hscale_new_with_range(0, 100, 1);
	pcm_scale = gtk_hscale_new_with_range(0, 100, 1);
	gtk_box_pack_start(GTK_BOX(box), vol_scale, TRUE, TRUE, 0);
	gtk_box_pack_start(GTK_BOX(box), pcm_scale, TRUE, TRUE, 0);
	gtk_container_add(GTK_CONTAINER(popup), box);
}

static GtkWidget *
add_item(GtkWidget *menu, const char *label)
{
	GtkWidget *item = gtk_menu_item_new_with_label(label);

	gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
	return item;
}

static GtkWidget *
build_menu()
{
	GtkWidget *menu = gtk_menu_new();

	g_signal_connect(add_item(menu, "View"), "activate",
	    G_CALLBACK(on_view), NULL);
	add_item(menu, "Mixer");
	add_item(menu, "Settings");
	g_signal_connect(add_item(menu, "Exit"), "activate",
	    G_CALLBACK(gtk_main_quit), NULL);
	gtk_widget_show_all(menu);
	return menu;
}

int
main(int argc, char *argv[])
{
	GtkStatusIcon *icon;
	Display *display;

	if (!gtk_init_check(&argc, &argv))
		errx(1, "cannot open display");
	if (argc != 2)
		errx(2, "usage: floor picture.png");
	display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
	if (!claim_display(display))
		errx(0, "already running");
	build_popup();
	icon = gtk_status_icon_new_from_file(argv[1]);
	g_signal_connect(icon, "popup-menu", G_CALLBACK(on_popup_menu),
	    build_menu());
	grab_volume_keys(display);
	g_timeout_add_seconds(1, on_tick, NULL);
	gtk_main();
	return 0;
}
