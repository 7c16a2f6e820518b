#include "platform/navigation.h"

#include <climits>

namespace {

struct NavigationIds {
  int error;
  int cancel;
  int next;
  int back;
};

// Every sequence sets the same four values before it starts, so nested
// sequences never see each other's identifiers change.
NavigationIds g_navigationIds = {kIdError, kIdCancel, kIdOk, kIdBack};

}  // namespace

void SetNavigationIds(int errorId, int cancelId, int nextId, int backId) {
  g_navigationIds = {errorId, cancelId, nextId, backId};
}

int MapDialogResult(int rawResult) {
  if (rawResult == g_navigationIds.error) return kNavigateError;
  if (rawResult == g_navigationIds.cancel) return kNavigateCancel;
  if (rawResult == g_navigationIds.next) return kNavigateNext;
  if (rawResult == g_navigationIds.back) return kNavigateBack;
  return rawResult;
}

void ClampPage(int entryCode, int pageCount, int* pageIndex) {
  if (*pageIndex >= 1 && *pageIndex <= pageCount) return;
  if (entryCode == kNavigateNext) {
    *pageIndex = 0;
  } else if (entryCode == kNavigateBack) {
    *pageIndex = pageCount + 1;
  }
}

bool StepPage(int code, int pageCount, int* pageIndex) {
  if (code == kNavigateCancel || code == kNavigateError) return false;
  // A sequence keeps its index within 0..pageCount + 1; the limits only keep
  // a stray value from overflowing.
  if (code == kNavigateNext && *pageIndex < INT_MAX) {
    ++*pageIndex;
  } else if (code == kNavigateBack && *pageIndex > INT_MIN) {
    --*pageIndex;
  }
  return *pageIndex >= 1 && *pageIndex <= pageCount;
}
