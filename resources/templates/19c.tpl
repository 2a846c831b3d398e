このファイルは SQL テンプレートの定義です。
「%%%」で始まる行がグループ、「【 」で始まる行がテンプレートの題名です。
本文中の <題名> は、その題名のテンプレートを続けて表示します。
{ } で囲んだ部分は説明として色を変えて表示されます。
%%%問い合わせ
【 SELECT 基本 】
SELECT 列1, 列2
  FROM 表名
 WHERE 条件
 ORDER BY 列1;
【 上位 N 件 】 { 12c 以降 }
SELECT 列1, 列2
  FROM 表名
 ORDER BY 列1 DESC
 FETCH FIRST 10 ROWS ONLY;
【 階層問い合わせ 】
SELECT LEVEL, 列1
  FROM 表名
 START WITH 親列 IS NULL
CONNECT BY PRIOR 子列 = 親列;
【 WITH 句 】
WITH 集計 AS (
  SELECT 列1, COUNT(*) 件数 FROM 表名 GROUP BY 列1
)
SELECT * FROM 集計 WHERE 件数 > 1;
%%%更新
【 MERGE 】
MERGE INTO 表名 T
USING (SELECT 列1, 列2 FROM 元表) S
   ON (T.列1 = S.列1)
 WHEN MATCHED THEN UPDATE SET T.列2 = S.列2
 WHEN NOT MATCHED THEN INSERT (列1, 列2) VALUES (S.列1, S.列2);
【 INSERT SELECT 】
INSERT INTO 表名 (列1, 列2)
SELECT 列1, 列2 FROM 元表 WHERE 条件;
%%%繰り返し
【 基本 LOOP 】
LOOP
  { 終了条件を必ず書く }
  EXIT WHEN 条件;
END LOOP;
【 FOR LOOP 】
FOR I IN 1 .. 10 LOOP
  NULL;
END LOOP;
【 カーソル FOR LOOP 】
FOR R IN (SELECT 列1 FROM 表名) LOOP
  DBMS_OUTPUT.PUT_LINE(R.列1);
END LOOP;
【 WHILE LOOP 】
WHILE 条件 LOOP
  NULL;
END LOOP;
%%%カーソル
【 明示カーソル 】
DECLARE
  CURSOR C IS SELECT 列1 FROM 表名;
  V 表名.列1%TYPE;
BEGIN
  OPEN C;
  <基本 LOOP>
  CLOSE C;
END;
【 BULK COLLECT 】
DECLARE
  TYPE T_TAB IS TABLE OF 表名%ROWTYPE;
  V T_TAB;
BEGIN
  SELECT * BULK COLLECT INTO V FROM 表名;
  <FORALL>
END;
【 FORALL 】
FORALL I IN 1 .. V.COUNT
  INSERT INTO 複写先 VALUES V(I);
%%%例外処理
【 例外ブロック 】
BEGIN
  NULL;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    NULL;  { 該当行なし }
  WHEN OTHERS THEN
    <エラー情報の出力>
    RAISE;
END;
【 エラー情報の出力 】
DBMS_OUTPUT.PUT_LINE(SQLERRM);
DBMS_OUTPUT.PUT_LINE(DBMS_UTILITY.FORMAT_ERROR_BACKTRACE);
【 ユーザー定義例外 】
DECLARE
  E_業務エラー EXCEPTION;
  PRAGMA EXCEPTION_INIT(E_業務エラー, -20001);
BEGIN
  RAISE_APPLICATION_ERROR(-20001, 'メッセージ');
EXCEPTION
  WHEN E_業務エラー THEN
    <エラー情報の出力>
END;
