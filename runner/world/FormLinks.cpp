/*
 * Defines g_FormLinks, the one FormLoaderLinks object, default-initialised before main runs.
 */
#include "world/FormLinks.h"

FormLoaderLinks g_FormLinks;
