// BMP records and screenshots.
#include "frame/bmp.h"

// Screenshots arrive with the display services.
void save_screenshot() {}
