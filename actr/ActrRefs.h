#pragma once
// Forward declarations of the ACT-R classes and the smart references between them. The
// model's classes point at each other in cycles (events at modules, modules at buffers,
// buffers at modules, slots at chunks), so each header takes its references from here.

#include "taSmartRef.h"

class ActrModel;
class ActrEvent;
class ActrModule;
class ActrBuffer;
class ActrChunkType;
class ActrSlotType;
class ActrChunk;
class ActrSlot;
class ActrProduction;
class ActrCondition;
class ActrAction;
class ActrProceduralModule;
class DataTable;

using ActrModelRef = taSmartRefT<ActrModel>;
using ActrModuleRef = taSmartRefT<ActrModule>;
using ActrBufferRef = taSmartRefT<ActrBuffer>;
using ActrChunkTypeRef = taSmartRefT<ActrChunkType>;
using ActrChunkRef = taSmartRefT<ActrChunk>;
using ActrActionRef = taSmartRefT<ActrAction>;
using ActrProductionRef = taSmartRefT<ActrProduction>;
// a counted pointer: an event keeps the chunk it carries alive
using ActrChunkPtr = taSmartPtrT<ActrChunk>;
using DataTableRef = taSmartRefT<DataTable>;
