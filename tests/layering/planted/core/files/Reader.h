/*
 * Declares one int function, Reader(), and includes nothing.
 */
#pragma once

int Reader();
