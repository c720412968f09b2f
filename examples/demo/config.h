/* config.h - limits shared by the demo tools */
#ifndef CONFIG_H
#define CONFIG_H

#define LINE_MAX_LEN 256
#define MAX_WORDS 64

#endif
