/*
 * External function libraries: the binary interface a library author codes
 * against. A check file loads a library with LOAD "name"; its functions can
 * then be called in expressions like built-in functions.
 *
 * A library is a shared object exporting, with C linkage:
 *
 *   int16_t GetUDFCount(void);
 *       The number of functions offered (at least 1).
 *
 *   void GetUDFInfo(int16_t index, char* functionName, int16_t* resultType,
 *                   char* entryName, int16_t* extra);
 *       Describes function `index` (1 .. count): the name used in
 *       expressions, the result type (QUENDRA_UDF_STRING ... _BOOLEAN), the
 *       name of the exported entry that computes it, and a spare value the
 *       program ignores. Both name buffers hold QUENDRA_UDF_NAME_SIZE bytes:
 *       at most 255 characters and a terminating NUL.
 *
 *   int32_t <entry>(const QuendraValue* args, QuendraValue* result);
 *       One per function. `args` is the integer 1 when the function is called
 *       without parameters; otherwise an array of n + 1 items for n
 *       parameters, item k holding parameter k + 1 (a text, number, integer or
 *       Boolean; a missing value gives an empty item) and item n empty.
 *       The entry fills `result` (preset to an empty value) and returns 0;
 *       any other return value reports a failure of the function. A text
 *       result may point into the library's own storage: the program copies
 *       it before it calls the library again.
 *
 * Texts are Windows-1252 bytes, not necessarily NUL-terminated: use `length`.
 * Entries are called on the program's user-interface thread only.
 */
#ifndef QUENDRA_EXTLIB_H
#define QUENDRA_EXTLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUENDRA_UDF_STRING 0
#define QUENDRA_UDF_INTEGER 1
#define QUENDRA_UDF_FLOAT 2
#define QUENDRA_UDF_BOOLEAN 3

#define QUENDRA_UDF_NAME_SIZE 256

enum QuendraValueKind {
  QUENDRA_EMPTY = 0,
  QUENDRA_STRING = 1,
  QUENDRA_FLOAT = 2,
  QUENDRA_INTEGER = 3,
  QUENDRA_BOOLEAN = 4,
  QUENDRA_ARRAY = 5
};

typedef struct QuendraValue {
  int32_t kind;                     /* enum QuendraValueKind */
  int32_t integer;                  /* INTEGER; BOOLEAN (0 or 1); ARRAY: number of items */
  double number;                    /* FLOAT */
  const char* text;                 /* STRING */
  int32_t length;                   /* STRING: bytes in text */
  const struct QuendraValue* items; /* ARRAY */
} QuendraValue;

typedef int16_t (*QuendraGetUDFCountFn)(void);
typedef void (*QuendraGetUDFInfoFn)(int16_t index, char* functionName, int16_t* resultType,
                                    char* entryName, int16_t* extra);
typedef int32_t (*QuendraUDFEntryFn)(const QuendraValue* args, QuendraValue* result);

#ifdef __cplusplus
}
#endif

#endif /* QUENDRA_EXTLIB_H */
