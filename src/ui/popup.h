// The volume popup: the "Volume" and "Master" sliders and, with headphone
// switching on at start-up, the "Head Phones enable" check button.
#ifndef TONVALE_UI_POPUP_H
#define TONVALE_UI_POPUP_H

void build_popup();
void connect_popup();

// Makes font_name the default font of every widget of the process.
void apply_font(const char *font_name);

#endif
