/* The LZW decoder of GIF image data, fed one data sub-block at a time.
 *
 * It reads what other GIF readers read: a code table that fills up is kept
 * as it is until the next clear code (a "deferred clear"), and a code past
 * the end of the table, or data without the end code, ends the pixels where
 * they stand rather than throwing away those already decoded. */
#ifndef NUBIVU_GIFLZW_H
#define NUBIVU_GIFLZW_H

#include <stddef.h>
#include <stdint.h>

enum { GIF_LZW_MAX_CODES = 4096 };

typedef struct GifLzw {
    /* The data not yet read; the caller hands in the next sub-block when
     * gifLzwRead asks for more. */
    const uint8_t *in;
    size_t in_left;

    int min_code_size;
    int clear_code;
    int code_size;
    int next_code;
    int prev_code; /* -1: none since the last clear */
    int ended;     /* the end code or a code that cannot be decoded was met */
    uint32_t bits;
    int bit_count;

    uint16_t prefix[GIF_LZW_MAX_CODES];
    uint8_t suffix[GIF_LZW_MAX_CODES];
    uint8_t first[GIF_LZW_MAX_CODES]; /* the first pixel of each code's string */
    /* The pixels of the last code, last first, not yet handed out. */
    uint8_t stack[GIF_LZW_MAX_CODES];
    int stack_top;
} GifLzw;

/* Starts a frame whose data names min_code_size (1 ... 11; GIF files use
 * 2 ... 8). Non-zero for a size that cannot be decoded. */
int gifLzwBegin(GifLzw *lzw, int min_code_size);

/* Decodes up to want pixels into out and answers how many it wrote. Fewer
 * than want: either lzw->ended is set, or the data handed in is used up and
 * the next sub-block is needed. */
int gifLzwRead(GifLzw *lzw, uint8_t *out, int want);

#endif
