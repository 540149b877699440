// One running program per X display.
#ifndef TONVALE_UI_INSTANCE_H
#define TONVALE_UI_INSTANCE_H

// Makes this process the display's running instance, unless another one
// already is (false). The claim lasts as long as the process, however it
// ends.
bool claim_display();

#endif
