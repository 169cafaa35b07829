/*
 * The fast road of reading an inserter configuration: a single pass over a
 * plain UTF-8 file of the usual shape (an optional declaration and
 * comments, the root element, self-contained "tag" elements with quoted
 * attribute values). It makes the same items the node reader would; any
 * file it does not recognise as plainly well formed it leaves to the node
 * reader, which then also names what is wrong with it.
 */
#pragma once

#include "support/pointerarraymanager.h"
#include "tools/ticlass.h"

#include <QByteArray>

namespace inserters {

// Appends the items of bytes to items and returns true; false, with items
// unchanged, when the file is not of the plain shape (the caller then reads
// it with the node reader).
bool scanPlainConfiguration(const QByteArray &bytes, PointerArrayManagerT<ticlass> &items);

} // namespace inserters
