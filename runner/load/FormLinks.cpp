/*
 * Defines the shared links, which hold their defaults until start-up fills them.
 */
#include "load/FormLinks.h"

FormLoaderLinks g_FormLinks;
