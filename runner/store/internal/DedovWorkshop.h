// Dedov workshop items: subscriptions, their install and download state, their
// install folders opened to the save rules, and UGC downloads into the save
// area. Results reach game code as posted Dedov events.
#pragma once

#include "store/DedovApi.h"

#include <cstdint>

int32_t DedovUGC_Download(uint64_t content, const char* destination);
int32_t DedovUGC_SubscribeItem(uint64_t item);
int32_t DedovUGC_UnsubscribeItem(uint64_t item);
double DedovUGC_NumSubscribedItems();
int32_t DedovUGC_GetSubscribedItems(int32_t list);
int32_t DedovUGC_GetItemInstallInfo(uint64_t item, int32_t map);
int32_t DedovUGC_GetItemUpdateInfo(uint64_t item, int32_t map);

// Opens the item's install folder to the save rules, unless it is a folder
// that must never be opened (the root, the home folder, a very short path).
void DedovUGC_RegisterItemFolder(uint64_t item);
// True when the folder may be opened to the save rules.
bool DedovUGC_FolderMayBeOpened(const char* folder);

struct CTaggedValue;

int32_t DedovUGC_CreateItem(uint32_t consumerAppId, int32_t fileType);
int64_t DedovUGC_StartItemUpdate(uint32_t consumerAppId, uint64_t item);
int32_t DedovUGC_SetItemTitle(uint64_t update, const char* title);
int32_t DedovUGC_SetItemDescription(uint64_t update, const char* description);
int32_t DedovUGC_SetItemVisibility(uint64_t update, int32_t visibility);
// The string cells of the array's first row, in order; 0 without any.
int32_t DedovUGC_SetItemTags(uint64_t update, const CTaggedValue& tags);
int32_t DedovUGC_SetItemContent(uint64_t update, const char* folder);
int32_t DedovUGC_SetItemPreview(uint64_t update, const char* file);
int32_t DedovUGC_SubmitItemUpdate(uint64_t update, const char* changeNote);
int32_t DedovUGC_GetItemUpdateProgress(uint64_t update, int32_t map);

int64_t DedovUGC_CreateQueryUser(int32_t listType, int32_t matchType, int32_t sortOrder, int32_t page);
int64_t DedovUGC_CreateQueryUserEx(uint32_t accountId, int32_t listType, int32_t matchType, int32_t sortOrder,
                                   uint32_t creatorAppId, uint32_t consumerAppId, int32_t page);
int64_t DedovUGC_CreateQueryAll(int32_t queryType, int32_t matchType, int32_t page);
int64_t DedovUGC_CreateQueryAllEx(int32_t queryType, int32_t matchType, uint32_t creatorAppId, uint32_t consumerAppId,
                                  int32_t page);
// The query setters, by the library's own: text or number.
int32_t DedovUGC_QuerySetText(uint64_t query, bool (IDedovUGC::*setter)(uint64_t, const char*), const char* text);
int32_t DedovUGC_QuerySetFlag(uint64_t query, bool (IDedovUGC::*setter)(uint64_t, bool), bool flag);
int32_t DedovUGC_QuerySetNumber(uint64_t query, bool (IDedovUGC::*setter)(uint64_t, uint32_t), uint32_t number);
int32_t DedovUGC_SendQuery(uint64_t query);
int32_t DedovUGC_RequestItemDetails(uint64_t item, uint32_t maxAgeSeconds);
// Adds the item's details to the map (a key already present keeps its value).
void DedovUGC_FillDetailsMap(int32_t map, const DedovUGCDetails_t& details);
