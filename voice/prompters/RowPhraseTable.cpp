/*
 * Looks up a row's recording path or text by id in an array it does not copy, returning null for
 * ids outside the table.
 */
#include "voice/prompters/RowPhraseTable.h"

RowPhraseTable::RowPhraseTable(const PhraseRow* rows, int count, const char* ontoWord, const char* towardsWord,
                               int languageId)
    : PhraseTable(ontoWord, towardsWord, languageId), rows_(rows), count_(count) {}

const char* RowPhraseTable::GetWav(int id) const { return id >= 0 && id < count_ ? rows_[id].wav : nullptr; }

const char* RowPhraseTable::GetRowText(int id) const { return id >= 0 && id < count_ ? rows_[id].text : nullptr; }
