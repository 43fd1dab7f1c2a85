// BMP records and screenshots.
#pragma once

void save_screenshot();
