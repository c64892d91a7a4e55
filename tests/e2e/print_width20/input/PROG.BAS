10 Count% = 1
Top:
SUB Go(A%, B%)
END SUB
GOTO Top
