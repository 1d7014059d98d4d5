/*
 * Declares one int function, Planted(), and includes core/files/Reader.h, so this core/base header
 * depends on a core/files header.
 */
#pragma once

#include "core/files/Reader.h"

int Planted();
