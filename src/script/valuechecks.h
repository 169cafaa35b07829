/*
 * The engines behind checkArray, checkArrayKeys, checkString,
 * checkStringEx, convertString, convertStringEx and dissect: user functions
 * judge and clean attribute values with them. Checks answer 1 or 0 (or a
 * count) and leave details in fixed global variables of the interpreter
 * ("checkarray1duplist", "checkstringex44details", ...), which the script
 * reads afterwards. They never stop a run: only a missing input writes an
 * error.
 */
#pragma once

#include <cstdint>

class ErrorStoreW;
class InterpreterW;
class StrStoreW;
class StringArrayStoreW;
class VariableStore;

// Array checks (kinds 1, 9, 11, 12, 13).
int32_t checkArrayRP(InterpreterW *interpreter, ErrorStoreW *errors, int32_t flags, int32_t kind,
                     VariableStore *array);
// Mode 1: whether every key of the array is one of allowedNames (ignoring
// case).
int32_t checkArrayKeysRP(InterpreterW *interpreter, ErrorStoreW *errors, int32_t mode, VariableStore *array,
                         StringArrayStoreW *allowedNames);
// String checks chosen by flag bits / one numbered check.
int32_t checkStringRP(InterpreterW *interpreter, ErrorStoreW *errors, int32_t flags, StrStoreW *text);
int32_t checkStringExRP(InterpreterW *interpreter, ErrorStoreW *errors, int32_t flags, int32_t kind, StrStoreW *text,
                        int32_t aux);
// Conversions: out becomes text converted by the selected steps / kind.
void convertStringRP(InterpreterW *interpreter, ErrorStoreW *errors, StrStoreW *out, int32_t flags, StrStoreW *text);
void convertStringExRP(InterpreterW *interpreter, ErrorStoreW *errors, StrStoreW *out, int32_t kind, StrStoreW *text,
                       int32_t flags);
// Splits text into destination (a list, or named members; duplicates, when
// given, collects the members named twice).
void dissectRP(InterpreterW *interpreter, ErrorStoreW *errors, VariableStore *destination, int32_t kind,
               char16_t separator, StrStoreW *text, ErrorStoreW *duplicates, uint8_t style);
