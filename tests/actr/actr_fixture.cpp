/*
 * Registers the fixture's types once, outside the header that the tests include.
 */
#include "actr_fixture.h"

TA_TYPE_REG(RecModule, ActrModule, "records the events it is handed", "") {}
TA_TYPE_REG(MemModule, ActrModule, "keeps the chunks buffers clear into it", "") {}
TA_TYPE_REG(TaggedEvent, ActrEvent, "an event with a tag", "") {}
