/*
 * One entry of the list of element names whose end tag the editor types
 * automatically: a text the entry owns.
 */
#pragma once

#include "support/strstorew.h"

class etcclass : public StrStoreW {
public:
    using StrStoreW::StrStoreW;
};
