' PROG.BAS - a small ledger used by the control tests
DEFINT A-Z
DIM Amount!(20)
10 CLS : Total! = 0
20 GOSUB ReadAll
30 IF Count% = 0 THEN GOTO 900
40 GOSUB Report
50 GOTO 900
ReadAll:
   Count% = 0
   OPEN "LEDGER.DAT" FOR INPUT AS #1
   WHILE NOT EOF(1)
      INCR Count%
      INPUT #1, Amount!(Count%)
   WEND
   CLOSE #1
   RETURN
Report:
   FOR I% = 1 TO Count%
      Total! = Total! + Amount!(I%)
   NEXT I%
   PRINT "Total"; Total!
   CALL ShowAverage(Total!, Count%)
   RETURN
SUB ShowAverage(T!, N%)
   IF N% > 0 THEN
      Avg! = T! / N%
      PRINT "Average"; Avg!
   END IF
END SUB
FUNCTION Largest!(N%)
   Best! = 0
   FOR J% = 1 TO N%
      IF Amount!(J%) > Best! THEN Best! = Amount!(J%)
   NEXT J%
   Largest! = Best!
END FUNCTION
$INCLUDE "LEDGER.INC"
' spacer lines keep the pass long enough to pause in
A$ = "one"
B$ = "two"
C$ = A$ + B$
D# = 1.5
E& = 70000
F% = LEN(C$)
G! = D# * 2
H$ = LEFT$(C$, 3)
K% = F% + 1
L% = K% * 2
M$ = RIGHT$(C$, 2)
P# = D# + G!
Q& = E& + 1
R% = L% - K%
900 PRINT "Done"
END
