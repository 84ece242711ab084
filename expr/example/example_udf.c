/* An example external function library:
 *   TWICE(x)     Float    2 * x
 *   GREET(s)     String   "Hello " followed by s
 *   NARGS        Integer  number of parameters given (0 without parentheses)
 *   ISEVEN(n)    Boolean  n is an even integer
 *   FAILS        Integer  always reports a failure
 *   GONE         Float    names an entry that does not exist
 */
#include <stdio.h>
#include <string.h>

#include "expr/quendra_extlib.h"

#define EXPORT __attribute__((visibility("default")))

/* Broken variants built for the tests: 1 offers no functions, 2 lacks
 * GetUDFInfo, 3 reports an unknown result type. */
#ifndef EXAMPLE_VARIANT
#define EXAMPLE_VARIANT 0
#endif

static const struct {
  const char* name;
  int16_t type;
  const char* entry;
} functions[] = {
    {"TWICE", QUENDRA_UDF_FLOAT, "udf_twice"},   {"Greet", QUENDRA_UDF_STRING, "udf_greet"},
    {"NARGS", QUENDRA_UDF_INTEGER, "udf_nargs"}, {"ISEVEN", QUENDRA_UDF_BOOLEAN, "udf_iseven"},
    {"FAILS", QUENDRA_UDF_INTEGER, "udf_fails"}, {"GONE", QUENDRA_UDF_FLOAT, "udf_not_there"},
};

EXPORT int16_t GetUDFCount(void) {
  return EXAMPLE_VARIANT == 1 ? 0 : (int16_t)(sizeof functions / sizeof functions[0]);
}

#if EXAMPLE_VARIANT != 2
EXPORT void GetUDFInfo(int16_t index, char* functionName, int16_t* resultType, char* entryName,
                       int16_t* extra) {
  if (index < 1 || index > GetUDFCount()) return;
  snprintf(functionName, QUENDRA_UDF_NAME_SIZE, "%s", functions[index - 1].name);
  snprintf(entryName, QUENDRA_UDF_NAME_SIZE, "%s", functions[index - 1].entry);
  *resultType = EXAMPLE_VARIANT == 3 ? 9 : functions[index - 1].type;
  *extra = 0;
}
#endif

static int param_count(const QuendraValue* args) {
  return args->kind == QUENDRA_ARRAY ? args->integer - 1 : 0;
}

EXPORT int32_t udf_twice(const QuendraValue* args, QuendraValue* result) {
  if (param_count(args) != 1) return 1;
  const QuendraValue* x = &args->items[0];
  double v = x->kind == QUENDRA_FLOAT ? x->number : x->kind == QUENDRA_INTEGER ? x->integer : 0;
  result->kind = QUENDRA_FLOAT;
  result->number = 2 * v;
  return 0;
}

EXPORT int32_t udf_greet(const QuendraValue* args, QuendraValue* result) {
  static char buffer[300];
  if (param_count(args) != 1 || args->items[0].kind != QUENDRA_STRING) return 1;
  int n = args->items[0].length > 255 ? 255 : args->items[0].length;
  memcpy(buffer, "Hello ", 6);
  memcpy(buffer + 6, args->items[0].text, (size_t)n);
  result->kind = QUENDRA_STRING;
  result->text = buffer;
  result->length = 6 + n;
  return 0;
}

EXPORT int32_t udf_nargs(const QuendraValue* args, QuendraValue* result) {
  int n = param_count(args);
  /* the last item of an array is always empty */
  if (args->kind == QUENDRA_ARRAY && args->items[n].kind != QUENDRA_EMPTY) return 1;
  result->kind = QUENDRA_INTEGER;
  result->integer = n;
  return 0;
}

EXPORT int32_t udf_iseven(const QuendraValue* args, QuendraValue* result) {
  if (param_count(args) != 1 || args->items[0].kind != QUENDRA_INTEGER) return 1;
  result->kind = QUENDRA_BOOLEAN;
  result->integer = args->items[0].integer % 2 == 0;
  return 0;
}

EXPORT int32_t udf_fails(const QuendraValue* args, QuendraValue* result) {
  (void)args;
  (void)result;
  return 7;
}
