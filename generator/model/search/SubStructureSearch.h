// Substructure search: counts in how many distinct places a query molecule
// occurs in a target molecule, both given as MDL V2000 molfile text.
#pragma once

// Counts the distinct embeddings of the query in the target.
//
// Each molecule is passed as an array of text lines holding a whole molfile:
// three header lines, the counts line (line 3), the atom lines, the bond
// lines and whatever follows (property lines are not read). A line may end
// in "\n" or "\r\n" or in nothing. lineCount is the number of entries the
// array holds; no line beyond it is read, and a molfile whose counts need
// more lines is refused. The atom and bond counts passed must equal those of
// the molfile's counts line.
//
// Atoms match when element, charge and hydrogen requirements agree; bonds
// match by type, aromatic rings being perceived in both molecules first, so
// a ring drawn with alternating single and double bonds matches the same
// ring drawn the other way. Embeddings that cover the same set of target
// bonds count once: a benzene ring in naphthalene counts 2, not 24.
//
// Returns the number of distinct embeddings; 0 when the query does not
// occur and on every failure (unreadable text, counts that disagree, more
// than 255 atoms or bonds, a molecule without bonds, ...). Problems are
// reported through the generator's message sink; nothing is thrown. When
// out is not null it is set to -1 at the end.
int SubStructureSearch(int targetAtoms, int targetBonds, const char* const* targetLines,
                       int targetLineCount, int queryAtoms, int queryBonds,
                       const char* const* queryLines, int queryLineCount, short* out = nullptr);
