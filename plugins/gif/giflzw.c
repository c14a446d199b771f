#include "giflzw.h"

#include <string.h>

int gifLzwBegin(GifLzw *lzw, int min_code_size)
{
    if (min_code_size < 1 || min_code_size > 11)
        return 1;
    memset(lzw, 0, sizeof *lzw);
    lzw->min_code_size = min_code_size;
    lzw->clear_code = 1 << min_code_size;
    for (int c = 0; c < lzw->clear_code; ++c)
        lzw->suffix[c] = lzw->first[c] = (uint8_t)c;
    lzw->code_size = min_code_size + 1;
    lzw->next_code = lzw->clear_code + 2;
    lzw->prev_code = -1;
    return 0;
}

/* The next code, or -1 when the data handed in is used up. */
static int gifLzwCode(GifLzw *lzw)
{
    while (lzw->bit_count < lzw->code_size) {
        if (lzw->in_left == 0)
            return -1;
        lzw->bits |= (uint32_t)*lzw->in++ << lzw->bit_count;
        --lzw->in_left;
        lzw->bit_count += 8;
    }
    const int code = (int)(lzw->bits & ((1u << lzw->code_size) - 1));
    lzw->bits >>= lzw->code_size;
    lzw->bit_count -= lzw->code_size;
    return code;
}

/* Puts the string of code on the stack, last pixel first. */
static void gifLzwPush(GifLzw *lzw, int code)
{
    while (code >= lzw->clear_code) {
        lzw->stack[lzw->stack_top++] = lzw->suffix[code];
        code = lzw->prefix[code];
    }
    lzw->stack[lzw->stack_top++] = (uint8_t)code;
}

/* Takes in one code: its pixels go on the stack. Zero when the frame's data
 * ends here. */
static int gifLzwTake(GifLzw *lzw, int code)
{
    const int end_code = lzw->clear_code + 1;
    if (code == lzw->clear_code) {
        lzw->code_size = lzw->min_code_size + 1;
        lzw->next_code = lzw->clear_code + 2;
        lzw->prev_code = -1;
        return 1;
    }
    if (code == end_code)
        return 0;
    if (lzw->prev_code < 0) {
        /* After a clear only a pixel value can follow. */
        if (code > lzw->clear_code)
            return 0;
        lzw->stack[lzw->stack_top++] = (uint8_t)code;
        lzw->prev_code = code;
        return 1;
    }
    uint8_t first;
    if (code < lzw->next_code) {
        first = lzw->first[code];
        gifLzwPush(lzw, code);
    } else if (code == lzw->next_code && code < GIF_LZW_MAX_CODES) {
        /* The code being defined: the previous string and its first pixel. */
        first = lzw->first[lzw->prev_code];
        lzw->stack[lzw->stack_top++] = first;
        gifLzwPush(lzw, lzw->prev_code);
    } else {
        return 0; /* past the end of the table */
    }
    /* A full table stays as it is until a clear code comes. */
    if (lzw->next_code < GIF_LZW_MAX_CODES) {
        lzw->prefix[lzw->next_code] = (uint16_t)lzw->prev_code;
        lzw->suffix[lzw->next_code] = first;
        lzw->first[lzw->next_code] = lzw->first[lzw->prev_code];
        ++lzw->next_code;
        if (lzw->next_code == 1 << lzw->code_size && lzw->code_size < 12)
            ++lzw->code_size;
    }
    lzw->prev_code = code;
    return 1;
}

int gifLzwRead(GifLzw *lzw, uint8_t *out, int want)
{
    int done = 0;
    for (;;) {
        while (lzw->stack_top > 0 && done < want)
            out[done++] = lzw->stack[--lzw->stack_top];
        if (done == want || lzw->ended)
            return done;
        const int code = gifLzwCode(lzw);
        if (code < 0)
            return done;
        if (!gifLzwTake(lzw, code))
            lzw->ended = 1;
    }
}
