-- Demo hook of the host's online accounting, so the plug-in's handling of its failures can
-- be seen: CALL brexo_fis.contabilizar_online(empresa, documentos) plays a run that finds
-- that many documents of the company it cannot account. As the host's accounting package
-- does, it leaves them pending for the session, and then the run fails with an error whose
-- text carries CTB_ONLINE. The pending rows are committed before the error, so they
-- outlive the failed run as the package's state would: call it on its own, outside a
-- transaction block, and without bound parameters (a CALL cannot be prepared).
CREATE OR REPLACE PROCEDURE brexo_fis.contabilizar_online(p_empresa numeric,
                                                          p_documentos integer DEFAULT 3)
LANGUAGE plpgsql AS $$
DECLARE
    v_nome text;
BEGIN
    SELECT e.razao_social
      INTO v_nome
      FROM brexo_fis.empresa e
     WHERE e.codigo_empresa = p_empresa;

    INSERT INTO brexo_fis.inconsistencia_pendente
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT p_empresa,
           date_trunc('month', LOCALTIMESTAMP(0)) + ((n - 1) % 28) * INTERVAL '1 day',
           700000 + n,
           (ARRAY['NF-e Saída', 'NF-e Entrada', 'CT-e Entrada', 'NFS-e Tomada'])[1 + (n - 1) % 4],
           lpad(((n * 7919) % 1000000)::text, 6, '0') || '-' || (1 + n % 3)::text,
           CASE (n - 1) % 4
               WHEN 0 THEN 'Conta contábil não cadastrada para o CFOP 5.102 da empresa '
                           || COALESCE(v_nome, p_empresa::text) || '.'
               WHEN 1 THEN 'Centro de custo inativo no lançamento do documento: o evento '
                           || 'contábil "COMPRA PARA INDUSTRIALIZAÇÃO" exige um centro de custo '
                           || 'ativo na data do lançamento. Verifique o cadastro de centros de '
                           || 'custo da empresa, a regra contábil do evento e o período contábil '
                           || 'aberto; depois reprocesse a contabilização online do documento '
                           || 'pela rotina de contabilização de notas fiscais de entrada.'
               WHEN 2 THEN 'Histórico padrão não informado para o evento contábil do frete.'
               ELSE 'Período contábil fechado para a data do documento.'
           END
      FROM generate_series(1, p_documentos) AS n;

    COMMIT;
    RAISE EXCEPTION 'CTB_ONLINE: a contabilização online da empresa % encontrou % inconsistência(s).',
                    p_empresa, p_documentos
          USING ERRCODE = 'P0001';
END
$$;
