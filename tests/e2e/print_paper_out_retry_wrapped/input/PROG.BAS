' Layout fixture: cells of chosen lengths, a wrapped call, an included file
$COMPILE EXE
$INCLUDE "PARTS.INC"
DEF FNHalf(X) = X / 2
10 CLS : Total% = 0
20 GOSUB Setup
Start:
   Len34xxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   Len35xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   Len38xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   Len39xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   Len40xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   Len42xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   Len43xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   Len44xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   Len48xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   CALL Show(Total%)
   CALL Report(Total%, "Summary", Alpha$, Beta$, Gamma$, Delta$, Epsilon$, Zeta$, Eta$, Theta$, Iota$, Kappa$, Lambda$, Mu$, Nu$, Xi$, Omicron$, Pi$, Rho$)
   Long100xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = A
   IF Total% > 100 THEN GOTO 900
   GOTO Start
Setup:
   Total% = FNHalf(Total%) + Twice%(1)
   RETURN
900 END
